// Purging deletes the writer's work for good: it must delete exactly what was
// named, nothing when the writer looked at an older trash, and whatever step
// fails or wherever a crash strikes, no entry the manifest lists may be lost
// and no purged entry may come back half-way.
#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <regex>

#include "errors/errors.hpp"
#include "library/order_tags.hpp"
#include "trash/trash.hpp"
#include "trash/trash_fixture.hpp"

namespace penwick::trash {
namespace {

using platform::Operation;
using testing::FailsWith;
using testing::Succeeds;

using Keys = std::vector<std::string>;

// Three trashed entries: the documents A.md and C.md and the folder Book.
void trash_three(SmallLibrary& shelf) {
  shelf.write_document("A.md", "a");
  shelf.write_document("Book/Part/Chapter.md", "chapter");
  shelf.write_document("Book/Notes.md", "notes");
  shelf.write_document("Old/C.md", "c");
  shelf.write_document("Live.md", "live");
  ASSERT_THAT(library::set_tag(shelf.root(), "Book/Notes.md", "idea", library::TagChange::add), Succeeds());
  for (std::string_view rel : {"A.md", "Book", "Old/C.md"}) {
    ASSERT_THAT(move_to_trash(shelf.workspace, shelf.item(rel)), Succeeds());
  }
}

// Read without finishing a pending purge, so the operation under test is
// the one that finishes it.
std::string current_revision(const SmallLibrary& shelf) {
  auto loaded = outline_store::load_manifest(shelf.root());
  EXPECT_THAT(loaded, Succeeds());
  return loaded && loaded->revision ? *loaded->revision : std::string();
}

// The bytes of every trashed document, by path below the trash folder.
const std::map<std::string, std::string> trashed_bytes = {
    {"A.md", "a"}, {"Book/Part/Chapter.md", "chapter"}, {"Book/Notes.md", "notes"}, {"C.md", "c"}};

// Every key the manifest lists lies in the trash folder with its bytes, and
// the trash folder holds nothing else: no unlisted entry, no staging folder
// but an empty one (whose removal failed after everything else was done).
void expect_trash_agrees_with_manifest(const SmallLibrary& shelf) {
  const model::Manifest manifest = shelf.manifest();
  std::vector<std::string> listed;
  for (const auto& [key, rel] : manifest.trash) listed.push_back(key);
  Keys names = testing::folder_names(shelf.trash_folder());
  std::erase_if(names, [&](const std::string& name) {
    return name.starts_with(".purge-") && fs::is_empty(shelf.trash_folder() / name);
  });
  EXPECT_EQ(names, listed);
  for (const auto& [path, bytes] : trashed_bytes) {
    const std::string key = path.substr(0, path.find('/'));
    if (manifest.trash.contains(key)) {
      EXPECT_EQ(testing::read_bytes(shelf.trash_folder() / path), bytes) << path;
    }
  }
}

// Where every listed entry is right after a failed purge: in the trash
// folder, or in a staging folder the next trash operation will settle.
void expect_listed_entries_kept(const SmallLibrary& shelf) {
  std::vector<fs::path> places = {shelf.trash_folder()};
  for (const auto& entry : fs::directory_iterator(shelf.trash_folder())) {
    if (entry.path().filename().string().starts_with(".purge-")) places.push_back(entry.path());
  }
  const model::Manifest manifest = shelf.manifest();
  for (const auto& [path, bytes] : trashed_bytes) {
    if (!manifest.trash.contains(path.substr(0, path.find('/')))) continue;
    const auto found = std::ranges::count_if(places, [&](const fs::path& place) {
      return fs::exists(place / path) && testing::read_bytes(place / path) == bytes;
    });
    EXPECT_EQ(found, 1) << path;
  }
}

class PurgeTest : public TrashTest {
 protected:
  void SetUp() override { trash_three(*this); }
};

TEST_F(PurgeTest, DeletesExactlyTheNamedEntries) {
  const model::Manifest before = manifest();
  // The revision the trash view was listed with.
  auto materials = load_materials(workspace, "managed");
  ASSERT_THAT(materials, Succeeds());
  ASSERT_TRUE(materials->revision);
  const Keys keys{"Book", "A.md"};
  ASSERT_THAT(purge_trash(workspace, "managed", keys, *materials->revision), Succeeds());

  const model::Manifest after = manifest();
  EXPECT_EQ(after.trash, (TrashMap{{"C.md", "Old/C.md"}}));
  EXPECT_EQ(after.trash_metadata.size(), 1u);
  EXPECT_TRUE(after.trash_metadata.contains("C.md"));
  EXPECT_EQ(after.trash_generation, before.trash_generation + 1);
  EXPECT_EQ(after.tags, before.tags);
  EXPECT_EQ(testing::folder_names(trash_folder()), Keys{"C.md"});
  EXPECT_EQ(testing::read_bytes(trash_folder() / "C.md"), "c");
  EXPECT_EQ(testing::read_bytes(at("Live.md")), "live");
}

TEST_F(PurgeTest, RefusesAndChangesNothing) {
  const std::string stale = current_revision(*this);
  write_document("D.md", "d");
  ASSERT_THAT(move_to_trash(workspace, item("D.md")), Succeeds());
  const std::string current = current_revision(*this);
  const struct {
    std::string_view name;
    Keys keys;
    std::string revision;
    std::string_view error;
  } cases[] = {
      {"revision from before another trashing", {"A.md"}, stale, "TRASH_CHANGED"},
      {"no revision", {"A.md"}, "", "TRASH_CHANGED"},
      {"a key twice", {"A.md", "C.md", "A.md"}, current, "INVALID_TRASH_ENTRY"},
      {"no key", {}, current, "INVALID_TRASH_ENTRY"},
      {"an unlisted key", {"A.md", "Z.md"}, current, "INVALID_TRASH_ENTRY"},
      {"a hidden key", {".A.md"}, current, "INVALID_TRASH_ENTRY"},
      {"a key with a slash", {"Book/Notes.md"}, current, "INVALID_TRASH_ENTRY"},
      {"the empty key", {""}, current, "INVALID_TRASH_ENTRY"},
  };
  const std::string manifest_before = testing::read_bytes(manifest_file());
  const std::set<std::string> trash_before = all_entries(trash_folder());
  for (const auto& [name, keys, revision, error] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THAT(purge_trash(root(), keys, revision), FailsWith(error));
    EXPECT_EQ(testing::read_bytes(manifest_file()), manifest_before);
    EXPECT_EQ(all_entries(trash_folder()), trash_before);
  }
  EXPECT_THAT(purge_trash(workspace, "nowhere", Keys{"A.md"}, current), FailsWith("UNKNOWN_ROOT"));
}

TEST_F(PurgeTest, WithoutAManifestFileTheTrashHasChanged) {
  const std::string revision = current_revision(*this);
  fs::remove(manifest_file());
  const std::set<std::string> trash_before = all_entries(trash_folder());
  EXPECT_THAT(purge_trash(root(), Keys{"A.md"}, revision), FailsWith("TRASH_CHANGED"));
  EXPECT_EQ(all_entries(trash_folder()), trash_before);
  EXPECT_FALSE(fs::exists(manifest_file()));
  // The view lists what lies in the trash folder, each under its own name.
  auto shown = load_materials(workspace, "managed");
  ASSERT_THAT(shown, Succeeds());
  EXPECT_EQ(shown->manifest.trash, (TrashMap{{"A.md", "A.md"}, {"Book", "Book"}, {"C.md", "C.md"}}));
  EXPECT_EQ(shown->revision, std::nullopt);
}

TEST_F(PurgeTest, AFailedDeletionAfterTheSaveIsFinishedByTheNextTrashOperation) {
  {
    testing::ScopedFailure failure(Operation::remove, 1, EIO);
    EXPECT_THAT(purge_trash(root(), Keys{"Book", "A.md"}, current_revision(*this)),
                FailsWith(errors::io_error_text(EIO)));
  }
  EXPECT_EQ(manifest().trash, (TrashMap{{"C.md", "Old/C.md"}}));
  // The staging folder keeps its record, which names the purge set in the
  // compact form a later run reads back.
  const Keys names = testing::folder_names(trash_folder());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(\.purge-[A-Za-z0-9]{6})"))) << names[0];
  EXPECT_EQ(testing::read_bytes(trash_folder() / names[0] / ".penwick-purge.json"), R"({"A.md":"A.md","Book":"Book"})");

  auto shown = load_materials(workspace, "managed");
  ASSERT_THAT(shown, Succeeds());
  EXPECT_EQ(shown->manifest.trash, (TrashMap{{"C.md", "Old/C.md"}}));
  ASSERT_THAT(move_to_trash(workspace, item("Live.md")), Succeeds());
  expect_trash_agrees_with_manifest(*this);
  EXPECT_EQ(testing::folder_names(trash_folder()), (Keys{"C.md", "Live.md"}));
}

TEST_F(PurgeTest, WhenASaveAndItsUndoFailTheNextTrashOperationPutsTheEntriesBack) {
  const std::string manifest_before = testing::read_bytes(manifest_file());
  {
    // The record is the first write, the manifest the second; the entries
    // were the first two renames, putting A.md back is the third.
    testing::ScopedFailure failed_save(Operation::write, 2, ENOSPC);
    testing::ScopedFailure failed_undo(Operation::rename, 3, EIO);
    EXPECT_THAT(purge_trash(root(), Keys{"A.md", "Book"}, current_revision(*this)),
                FailsWith(errors::io_error_text(EIO)));
  }
  EXPECT_EQ(testing::read_bytes(manifest_file()), manifest_before);
  expect_listed_entries_kept(*this);
  const Keys names = testing::folder_names(trash_folder());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(testing::folder_names(trash_folder() / names[0]), (Keys{".penwick-purge.json", "A.md", "Book"}));

  ASSERT_THAT(restore_from_trash(workspace, "managed", "C.md"), Succeeds());
  expect_trash_agrees_with_manifest(*this);
  EXPECT_EQ(testing::folder_names(trash_folder()), (Keys{"A.md", "Book"}));
}

// A crash leaves the staging folder with its record and some of the entries;
// the manifest was saved without the purged keys or not at all.
enum class Crash { while_staging, before_save, after_save, while_deleting };

void leave_crashed_purge(SmallLibrary& shelf, Crash crash) {
  const fs::path staging = shelf.trash_folder() / ".purge-Crash1";
  fs::create_directory(staging);
  testing::write_bytes(staging / ".penwick-purge.json", R"({"A.md":"A.md","Book":"Book"})");
  fs::rename(shelf.trash_folder() / "Book", staging / "Book");
  if (crash == Crash::while_deleting) {
    fs::remove(shelf.trash_folder() / "A.md");
  } else if (crash != Crash::while_staging) {
    fs::rename(shelf.trash_folder() / "A.md", staging / "A.md");
  }
  if (crash == Crash::after_save || crash == Crash::while_deleting) {
    model::Manifest manifest = shelf.manifest();
    manifest.trash.erase("A.md");
    manifest.trash.erase("Book");
    manifest.trash_metadata.erase("A.md");
    manifest.trash_metadata.erase("Book");
    ++manifest.trash_generation;
    shelf.replace_manifest(manifest);
  }
}

TEST(PurgeCrash, TheNextTrashOperationFinishesOrUndoesIt) {
  const struct {
    std::string_view name;
    std::function<std::expected<void, std::string>(SmallLibrary&)> operation;
  } operations[] = {
      {"move_to_trash", [](SmallLibrary& shelf) { return move_to_trash(shelf.workspace, shelf.item("Live.md")); }},
      {"restore_from_trash",
       [](SmallLibrary& shelf) -> std::expected<void, std::string> {
         auto restored = restore_from_trash(shelf.workspace, "managed", "C.md");
         if (!restored) return std::unexpected(restored.error());
         return {};
       }},
      {"purge_trash",
       [](SmallLibrary& shelf) { return purge_trash(shelf.root(), Keys{"C.md"}, current_revision(shelf)); }},
  };
  for (const Crash crash : {Crash::while_staging, Crash::before_save, Crash::after_save, Crash::while_deleting}) {
    for (const auto& [name, operation] : operations) {
      SCOPED_TRACE(::testing::Message() << name << " after crash " << static_cast<int>(crash));
      SmallLibrary shelf;
      trash_three(shelf);
      leave_crashed_purge(shelf, crash);
      const bool saved = crash == Crash::after_save || crash == Crash::while_deleting;

      // The view finishes the purge, so that each entry it shows lies in the
      // trash folder, and writes no manifest.
      const std::string manifest_before = testing::read_bytes(shelf.manifest_file());
      auto shown = load_materials(shelf.workspace, "managed");
      ASSERT_THAT(shown, Succeeds());
      EXPECT_EQ(shown->manifest.trash.contains("A.md"), !saved);
      EXPECT_EQ(shown->manifest.trash.contains("Book"), !saved);
      expect_trash_agrees_with_manifest(shelf);
      EXPECT_EQ(testing::read_bytes(shelf.manifest_file()), manifest_before);

      ASSERT_THAT(operation(shelf), Succeeds());
      expect_trash_agrees_with_manifest(shelf);
      const model::Manifest manifest = shelf.manifest();
      EXPECT_EQ(manifest.trash.contains("A.md"), !saved);
      EXPECT_EQ(manifest.trash.contains("Book"), !saved);
    }
  }
}

// The writer empties part of a trash whose folder changed outside the
// program: C.md vanished, Loose.md lies there without a key. Killed at any
// step, the purge is afterwards either undone or wholly done.
TEST(PurgeKilled, AfterTheTrashFolderChangedItIsWhollyDoneOrUndone) {
  testing::sweep_crashes([](testing::InjectedCrash& crash) {
    SmallLibrary shelf;
    trash_three(shelf);
    fs::remove(shelf.trash_folder() / "C.md");
    testing::write_bytes(shelf.trash_folder() / "Loose.md", "loose");
    auto shown = load_materials(shelf.workspace, "managed");
    ASSERT_THAT(shown, Succeeds());
    ASSERT_EQ(shown->manifest.trash, (TrashMap{{"A.md", "A.md"}, {"Book", "Book"}, {"Loose.md", "Loose.md"}}));

    crash([&] { (void)purge_trash(shelf.root(), Keys{"A.md", "Loose.md", "C.md"}, shown->revision.value()); });
    ASSERT_THAT(recover_trash(shelf.root()), Succeeds());
    const TrashMap trash = shelf.manifest().trash;
    const bool undone = trash.contains("A.md");
    EXPECT_EQ(trash.contains("Loose.md"), undone);
    EXPECT_TRUE(trash.contains("Book"));
    EXPECT_FALSE(trash.contains("C.md"));
    Keys listed;
    for (const auto& [key, rel] : trash) listed.push_back(key);
    EXPECT_EQ(testing::folder_names(shelf.trash_folder()), listed);
    if (undone) {
      EXPECT_EQ(testing::read_bytes(shelf.trash_folder() / "Loose.md"), "loose");
    }
  });
}

TEST(PurgeFailure, NoFailingStepLosesAListedEntryOrLeavesAPurgeHalfDone) {
  testing::sweep_injected_failures([](testing::InjectedFailure& failure) {
    SmallLibrary shelf;
    trash_three(shelf);
    const std::string revision = current_revision(shelf);
    const model::Manifest before = shelf.manifest();
    const std::expected<void, std::string> result =
        failure([&] { return purge_trash(shelf.root(), Keys{"A.md", "Book"}, revision); });
    expect_listed_entries_kept(shelf);
    // The manifest is either as it was or without exactly the purged keys.
    const model::Manifest after = shelf.manifest();
    if (after.trash != before.trash) {
      EXPECT_EQ(after.trash, (TrashMap{{"C.md", "Old/C.md"}}));
      EXPECT_EQ(after.trash_generation, before.trash_generation + 1);
    } else {
      EXPECT_FALSE(result.has_value());
      EXPECT_EQ(after.trash_generation, before.trash_generation);
    }
    ASSERT_THAT(finish_pending_purge(shelf.root()), Succeeds());
    expect_trash_agrees_with_manifest(shelf);
  });
}

}  // namespace
}  // namespace penwick::trash
