#include "platform/leftovers.hpp"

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
  } cases[] = {
      {".tmpAb12Cd", 'f', true},
      {".penwick-move-Ab12Cd", 'd', true},
      {".penwick-split-Ab12", 'd', true},
      {".penwick-migration-Ab12Cd", 'd', true},
      {".tmpAb12C", 'f', false},             // one character short
      {".tmpAb12Cd7", 'f', false},           // one too many
      {".tmpAb-2Cd", 'f', false},            // not a drawn character
      {".tmpAb12Ce", 'd', false},            // a temporary file is a file
      {".penwick-move-Ab12Ce", 'f', false},  // and a staging folder a folder
      {".tmpAb12Cf", 'l', false},            // links are not followed, nor removed
      {".purge-Ab12Cd", 'd', false},         // the trash settles these
      {"notes.md", 'f', false},
  };
  for (const auto& [name, kind, removed] : cases) {
    const fs::path path = folder / name;
    if (kind == 'f') testing::write_bytes(path, "x");
    if (kind == 'd') {
      fs::create_directory(path);
      testing::write_bytes(path / "copy.md", "x");
    }
    if (kind == 'l') fs::create_symlink(folder / "elsewhere.md", path);
  }
  auto temporary = TemporaryFile::create(folder.path());
  ASSERT_THAT(temporary, Succeeds());
  auto staging = StagingFolder::create(folder.path(), ".penwick-move-", 6);
  ASSERT_THAT(staging, Succeeds());

  remove_leftovers(folder.path());
  for (const auto& [name, kind, removed] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fs::symlink_status(folder / name).type() == fs::file_type::not_found, removed);
  }
  EXPECT_EQ(testing::read_bytes(folder / "elsewhere.md"), "kept");
  // Held by their makers, which are still running.
  EXPECT_TRUE(fs::exists(temporary->path()));
  EXPECT_TRUE(fs::exists(staging->path()));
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

}  // namespace
}  // namespace penwick::platform
