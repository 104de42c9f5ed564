#include "platform/leftovers.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/file_system.hpp"
#include "platform/staging_folder.hpp"
#include "support/test_support.hpp"

namespace penwick::platform {
namespace {

using testing::Succeeds;

TEST(Leftovers, OnlyWhatNobodyHoldsAndHasAStagingFormGoes) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "elsewhere.md", "kept");
  const struct {
    std::string_view name;
    char kind;  // 'f' file, 'd' folder holding a file, 'l' link to elsewhere.md
    bool removed;
    bool removed_from_an_export_folder;
  } cases[] = {
      {".tmpAb12Cd", 'f', true, false},  // in a folder the writer chose, maybe another program's
      {".penwick-move-Ab12Cd", 'd', true, false},
      {".penwick-split-Ab12", 'd', true, false},
      {".penwick-migration-Ab12Cd", 'd', true, false},
      {".penwick-export-Ab12Cd", 'f', true, true},
      {".penwick-export-Ab12C", 'f', false, false},  // one character short
      {".penwick-export-Ab12Ce", 'd', false, false},  // the export form is a file's
      {".tmpAb12C", 'f', false, false},               // one character short
      {".tmpAb12Cd7", 'f', false, false},             // one too many
      {".tmpAb-2Cd", 'f', false, false},              // not a drawn character
      {".tmpAb12Ce", 'd', false, false},              // a temporary file is a file
      {".penwick-move-Ab12Ce", 'f', false, false},    // and a staging folder a folder
      {".tmpAb12Cf", 'l', false, false},              // links are not followed, nor removed
      {".purge-Ab12Cd", 'd', false, false},           // the trash settles these
      {"notes.md", 'f', false, false},
  };
  for (const auto& c : cases) {
    const fs::path path = folder / c.name;
    if (c.kind == 'f') testing::write_bytes(path, "x");
    if (c.kind == 'd') {
      fs::create_directory(path);
      testing::write_bytes(path / "copy.md", "x");
    }
    if (c.kind == 'l') fs::create_symlink(folder / "elsewhere.md", path);
  }
  auto temporary = TemporaryFile::create(folder.path());
  ASSERT_THAT(temporary, Succeeds());
  auto staging = StagingFolder::create(folder.path(), ".penwick-move-", 6);
  ASSERT_THAT(staging, Succeeds());
  // Where unnamed files cannot be made, an export's file has the export form.
  std::optional<TemporaryFile> exporting;
  {
    testing::ScopedFailure no_unnamed_files(Operation::create_file, 1, EOPNOTSUPP);
    auto created = TemporaryFile::create(folder.path(), Visibility::hidden);
    ASSERT_THAT(created, Succeeds());
    exporting.emplace(std::move(*created));
  }
  ASSERT_TRUE(has_form(exporting->path().filename().string(), export_temporary_form));

  const auto gone = [&](std::string_view name) {
    return fs::symlink_status(folder / name).type() == fs::file_type::not_found;
  };
  remove_export_leftovers(folder.path());
  for (const auto& c : cases) EXPECT_EQ(gone(c.name), c.removed_from_an_export_folder) << c.name;
  remove_leftovers(folder.path());
  for (const auto& c : cases) EXPECT_EQ(gone(c.name), c.removed) << c.name;
  EXPECT_EQ(testing::read_bytes(folder / "elsewhere.md"), "kept");
  // Held by their makers, which are still running.
  EXPECT_TRUE(fs::exists(temporary->path()));
  EXPECT_TRUE(fs::exists(staging->path()));
  EXPECT_TRUE(fs::exists(exporting->path()));
}

TEST(Leftovers, AnAbandonedStagingFolderGoesOnlyWhileItHoldsNothingElse) {
  testing::TempFolder folder;
  const struct {
    std::string_view name;
    std::vector<std::string_view> files;
    bool removed;
  } cases[] = {
      {"empty", {}, true},
      {"record", {"record.json"}, true},
      {"more", {"record.json", "Chapter.md"}, false},
      {"other", {"Chapter.md"}, false},
  };
  for (const auto& [name, files, removed] : cases) {
    fs::create_directory(folder / name);
    for (const std::string_view file : files) testing::write_bytes(folder / name / file, "x");
    remove_if_abandoned(folder / name, "record.json");
    EXPECT_EQ(fs::exists(folder / name), !removed) << name;
  }
  auto held = StagingFolder::create(folder.path(), ".purge-", 6);
  ASSERT_THAT(held, Succeeds());
  remove_if_abandoned(held->path(), "record.json");
  EXPECT_TRUE(fs::exists(held->path()));
}

TEST(Leftovers, AnUnfinishedFolderGoesOnlyWhileItLacksItsLastEntryAndNobodyHoldsIt) {
  testing::TempFolder folder;
  constexpr StagingForm form{"batch-", 6};
  const struct {
    std::string_view name;
    std::vector<std::string_view> files;
    bool removed;
  } cases[] = {
      {"batch-Ab12Cd", {}, true},
      {"batch-Ab12Ce", {"0.gz", ".tmpAb12Cd"}, true},
      {"batch-Ab12Cf", {"0.gz", "files.json"}, false},  // finished
      {"batch-Ab12C", {"0.gz"}, false},                 // not of the form
      {"other", {"0.gz"}, false},
  };
  for (const auto& [name, files, removed] : cases) {
    fs::create_directory(folder / name);
    for (const std::string_view file : files) testing::write_bytes(folder / name / file, "x");
  }
  auto held = StagingFolder::create(folder.path(), form.prefix, form.random_characters);
  ASSERT_THAT(held, Succeeds());

  remove_unfinished(folder.path(), form, "files.json");
  for (const auto& [name, files, removed] : cases) EXPECT_EQ(fs::exists(folder / name), !removed) << name;
  // Its maker is still writing it.
  EXPECT_TRUE(fs::exists(held->path()));
}

// A record names its own staging folder: only that one goes, and only
// while nobody holds it.
TEST(Leftovers, ANamedLeftoverGoesAloneAndOnlyWhenNobodyHoldsIt) {
  testing::TempFolder folder;
  for (std::string_view name : {".penwick-move-Ab12Cd", ".penwick-move-Ef34Gh", ".purge-Ab12Cd"}) {
    fs::create_directory(folder / name);
    testing::write_bytes(folder / name / "copy.md", "x");
  }
  testing::write_bytes(folder / "notes.md", "x");
  auto held = StagingFolder::create(folder.path(), ".penwick-move-", 6);
  ASSERT_THAT(held, Succeeds());

  for (const fs::path& named : {folder / ".penwick-move-Ab12Cd", folder / ".purge-Ab12Cd", folder / "notes.md",
                                held->path(), folder / "missing"}) {
    remove_leftover(named);
  }
  std::vector<std::string> kept = {held->path().filename().string(), ".penwick-move-Ef34Gh", ".purge-Ab12Cd",
                                   "notes.md"};
  std::ranges::sort(kept);
  EXPECT_EQ(testing::folder_names(folder.path()), kept);
}

// A staging folder named in a record before it is made: made with exactly
// that name, held, and never in place of anything there.
TEST(Leftovers, AStagingFolderMadeUnderAGivenNameIsHeldAndTakesNoTakenName) {
  testing::TempFolder folder;
  auto made = StagingFolder::create_exactly(folder / ".penwick-move-Ab12Cd");
  ASSERT_THAT(made, Succeeds());
  remove_leftovers(folder.path());
  EXPECT_TRUE(fs::is_directory(folder / ".penwick-move-Ab12Cd"));
  EXPECT_THAT(StagingFolder::create_exactly(folder / ".penwick-move-Ab12Cd"),
              testing::FailsStartingWith("File exists (os error 17) at path"));
}

}  // namespace
}  // namespace penwick::platform
