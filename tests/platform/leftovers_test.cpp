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

// Each case in a folder of its own, cleaned as beside the writer's documents
// and as in the program's own folders.
TEST(Leftovers, OnlyWhatNobodyHoldsAndHasTheProgramsOwnFormGoes) {
  struct Case {
    std::string_view name;
    // Below the entry: a path ending in "/" is a folder, "->" a link to a
    // file outside; nothing makes the entry a file.
    std::vector<std::string_view> inside;
    bool removed_beside_documents;
    bool removed_from_own_folder;
  };
  const Case cases[] = {
      {".penwick-tmp-Ab12Cd", {}, true, true},
      {".penwick-export-Ab12Cd", {}, true, true},
      {".tmpAb12Cd", {}, false, true},  // beside documents maybe another program's, maybe in use
      {".penwick-move-Ab12Cd", {"copy/", "copy/第一章.md"}, true, true},
      {".penwick-move-Ab12Cd", {"copy"}, true, true},  // a moved document
      {".penwick-move-Ab12Cd", {"/"}, true, true},     // killed before the copy began
      {".penwick-split-Ab12", {"result/", "result/000 卷前/"}, true, true},
      {".penwick-migration-Ab12Cd", {"文稿箱/", "文稿箱/a.md"}, true, true},
      // Holding anything but what its maker builds there.
      {".penwick-move-Ab12Cd", {"笔记.md"}, false, false},
      {".penwick-move-Ab12Cd", {"copy/", "笔记.md"}, false, false},
      {".penwick-move-Ab12Cd", {"result/"}, false, false},
      {".penwick-move-Ab12Cd", {"copy->"}, false, false},
      {".penwick-split-Ab12", {"copy/"}, false, false},
      // Near misses.
      {".penwick-tmp-Ab12C", {}, false, false},
      {".tmpAb12C", {}, false, false},
      {".tmpAb12Cd7", {}, false, false},
      {".tmpAb-2Cd", {}, false, false},
      {".tmpAb12Cd", {"/"}, false, false},  // a temporary file is a file
      {".penwick-tmp-Ab12Cd", {"/"}, false, false},
      {".penwick-export-Ab12Cd", {"/"}, false, false},
      {".penwick-move-Ab12Cd", {}, false, false},  // and a staging folder a folder
      {".tmpAb12Cd", {"->"}, false, false},         // links are not followed, nor removed
      {".penwick-move-Ab12C", {"copy/"}, false, false},
      {".purge-Ab12Cd", {"/"}, false, false},  // the trash settles these
      {"notes.md", {}, false, false},
  };
  testing::TempFolder elsewhere;
  testing::write_bytes(elsewhere / "kept.md", "kept");
  for (const Place place : {Place::writers_folder, Place::programs_folder}) {
    SCOPED_TRACE(place == Place::writers_folder ? "beside documents" : "in the program's own folder");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (c.inside.empty() ? "" : " holding " + std::string(c.inside.front())));
      testing::TempFolder folder;
      const fs::path path = folder / c.name;
      if (c.inside.empty()) testing::write_bytes(path, "x");
      for (std::string_view inside : c.inside) {
        const bool link = inside.ends_with("->");
        const bool made_folder = inside.ends_with("/");
        inside.remove_suffix(link ? 2 : made_folder ? 1 : 0);
        const fs::path below = inside.empty() ? path : path / inside;
        fs::create_directories(made_folder ? below : below.parent_path());
        if (link) fs::create_symlink(elsewhere / "kept.md", below);
        if (!link && !made_folder) testing::write_bytes(below, "x");
      }
      remove_leftovers(folder.path(), place);
      const bool removed = place == Place::writers_folder ? c.removed_beside_documents : c.removed_from_own_folder;
      EXPECT_EQ(fs::symlink_status(path).type() == fs::file_type::not_found, removed);
    }
  }
  EXPECT_EQ(testing::read_bytes(elsewhere / "kept.md"), "kept");
}

// Temporary files and staging folders of makers still running are held.
TEST(Leftovers, WhatIsHeldStays) {
  testing::TempFolder folder;
  auto temporary = TemporaryFile::create(folder.path());
  ASSERT_THAT(temporary, Succeeds());
  ASSERT_TRUE(has_form(temporary->path().filename().string(), temporary_file_form));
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

  for (const Place place : {Place::writers_folder, Place::programs_folder}) remove_leftovers(folder.path(), place);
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
      {"batch-Ab12Ce", {"0.gz", ".penwick-tmp-Ab12Cd"}, true},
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
    fs::create_directories(folder / name / "copy");
    testing::write_bytes(folder / name / "copy" / "a.md", "x");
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
  remove_leftovers(folder.path(), Place::writers_folder);
  EXPECT_TRUE(fs::is_directory(folder / ".penwick-move-Ab12Cd"));
  EXPECT_THAT(StagingFolder::create_exactly(folder / ".penwick-move-Ab12Cd"),
              testing::FailsStartingWith("File exists (os error 17) at path"));
}

}  // namespace
}  // namespace penwick::platform
