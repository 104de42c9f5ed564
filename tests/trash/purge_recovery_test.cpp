#include <sys/stat.h>

#include <cerrno>

#include "errors/errors.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/file_lock.hpp"
#include "trash/trash.hpp"
#include "trash/trash_fixture.hpp"

namespace penwick::trash {
namespace {

using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

class PurgeRecovery : public TrashTest {
 protected:
  // A staging folder as a crash leaves it: the record, and the entries the
  // purge had moved in so far.
  fs::path make_staging(std::string_view name, std::string_view record) const {
    const fs::path staging = trash_folder() / name;
    fs::create_directories(staging);
    testing::write_bytes(staging / ".penwick-purge.json", record);
    return staging;
  }

  // Trashes a document so that the manifest lists it under `key`.
  void trash_document(std::string_view rel, std::string_view bytes, std::string_view key) {
    write_document(rel, bytes);
    ASSERT_THAT(move_to_trash(workspace, item(rel)), Succeeds());
    ASSERT_EQ(manifest().trash.at(std::string(key)), rel);
  }
};

TEST_F(PurgeRecovery, StagedEntriesGoBackWhileListedAndAreDeletedOtherwise) {
  trash_document("A.md", "a", "A.md");
  write_document("Dir/B/inside.md", "b");
  ASSERT_THAT(move_to_trash(workspace, item("Dir/B")), Succeeds());
  trash_document("Notes/E.md", "newer e", "E.md");
  // The purge of A.md and B had not saved its manifest; the purge of C.md
  // and E.md had, and a later trashing reused the key E.md for another rel.
  const fs::path staging = make_staging(".purge-Ab12Cd",
                                        R"({"A.md":"A.md","B":"Dir/B","C.md":"C.md","D.md":"D.md","E.md":"E.md"})");
  fs::rename(trash_folder() / "A.md", staging / "A.md");
  fs::rename(trash_folder() / "B", staging / "B");
  testing::write_bytes(staging / "C.md", "purged c");
  testing::write_bytes(staging / "E.md", "purged e");
  const std::string manifest_bytes = testing::read_bytes(manifest_file());

  ASSERT_THAT(finish_pending_purge(root()), Succeeds());
  EXPECT_EQ(testing::folder_names(trash_folder()), (std::vector<std::string>{"A.md", "B", "E.md"}));
  EXPECT_EQ(testing::read_bytes(trash_folder() / "A.md"), "a");
  EXPECT_EQ(testing::read_bytes(trash_folder() / "B/inside.md"), "b");
  EXPECT_EQ(testing::read_bytes(trash_folder() / "E.md"), "newer e");
  EXPECT_EQ(testing::read_bytes(manifest_file()), manifest_bytes);
  // Nothing is left to do.
  ASSERT_THAT(finish_pending_purge(root()), Succeeds());
  EXPECT_EQ(testing::read_bytes(manifest_file()), manifest_bytes);
}

TEST_F(PurgeRecovery, EveryTrashOperationFinishesFirst) {
  trash_document("A.md", "a", "A.md");
  trash_document("Old/B.md", "b", "B.md");
  fs::rename(trash_folder() / "A.md", make_staging(".purge-000001", R"({"A.md":"A.md"})") / "A.md");
  fs::rename(trash_folder() / "B.md", make_staging(".purge-000002", R"({"B.md":"Old/B.md"})") / "B.md");

  // Finished first, the staged A.md is back, so the new A.md needs a new key.
  write_document("A.md", "second a");
  ASSERT_THAT(move_to_trash(workspace, item("A.md")), Succeeds());
  EXPECT_EQ(manifest().trash, (TrashMap{{"A.md", "A.md"}, {"A 2.md", "A.md"}, {"B.md", "Old/B.md"}}));
  EXPECT_EQ(testing::read_bytes(trash_folder() / "A.md"), "a");
  EXPECT_EQ(testing::read_bytes(trash_folder() / "A 2.md"), "second a");

  fs::rename(trash_folder() / "B.md", make_staging(".purge-000003", R"({"B.md":"Old/B.md"})") / "B.md");
  auto restored = restore_from_trash(workspace, "managed", "B.md");
  ASSERT_THAT(restored, Succeeds());
  EXPECT_EQ(testing::read_bytes(at("Old/B.md")), "b");
  EXPECT_EQ(testing::folder_names(trash_folder()), (std::vector<std::string>{"A 2.md", "A.md"}));
}

TEST_F(PurgeRecovery, LeavesAloneWhatIsNoSettleableStagingFolder) {
  // Settling any of these would delete Z.md, which the manifest does not list.
  const std::string_view record = R"({"Z.md":"Z.md"})";
  const struct {
    std::string_view name;
    std::string_view record;
  } records[] = {
      {".purge-empty1", "{}"},
      {".purge-broken", R"({"Z.md":)"},
      {".purge-number", R"({"Z.md":1})"},
      {".purge-arrays", R"(["Z.md"])"},
      {".purge-hidden", R"({"Z.md":"Z.md",".Z.md":"Z.md"})"},
      {".purge-slashy", R"({"a/Z.md":"Z.md"})"},
      {".purgeXtoolong", record},
      {"purge-nodot1", record},
  };
  for (const auto& [name, text] : records) make_staging(name, text);
  fs::create_directories(trash_folder() / ".purge-norec");
  fs::create_directories(trash_folder() / ".purge-folder/.penwick-purge.json");
  testing::write_bytes(folder / "elsewhere.json", record);
  fs::create_directories(trash_folder() / ".purge-linked");
  fs::create_symlink(folder / "elsewhere.json", trash_folder() / ".purge-linked/.penwick-purge.json");
  fs::create_directories(trash_folder() / ".purge-fifo01");
  ASSERT_EQ(::mkfifo((trash_folder() / ".purge-fifo01/.penwick-purge.json").c_str(), 0644), 0);
  fs::create_directories(folder / "away");
  testing::write_bytes(folder / "away/.penwick-purge.json", record);
  testing::write_bytes(folder / "away/Z.md", "z");
  fs::create_directory_symlink(folder / "away", trash_folder() / ".purge-awayln");
  testing::write_bytes(trash_folder() / ".purge-a-file", record);
  // A record far larger than any purge writes, which is not read whole.
  const fs::path huge = make_staging(".purge-huge01", record);
  fs::resize_file(huge / ".penwick-purge.json", std::uintmax_t{1} << 40);
  const fs::path locked_staging = make_staging(".purge-locked", record);
  for (const auto& entry : fs::directory_iterator(trash_folder())) {
    if (entry.is_directory() && !entry.is_symlink()) testing::write_bytes(entry.path() / "Z.md", "z");
  }
  auto holder = platform::LockFile::open_existing(locked_staging / ".penwick-purge.json");
  ASSERT_THAT(holder, Succeeds());
  ASSERT_EQ((*holder)->lock_exclusive(platform::LockWait::no_wait), platform::LockAttempt::locked);
  const std::set<std::string> before = all_entries(trash_folder());

  ASSERT_THAT(finish_pending_purge(root()), Succeeds());
  EXPECT_EQ(all_entries(trash_folder()), before);
  EXPECT_EQ(testing::read_bytes(folder / "away/Z.md"), "z");

  // Once the running purge lets go, its folder is settled.
  holder->reset();
  ASSERT_THAT(finish_pending_purge(root()), Succeeds());
  EXPECT_FALSE(fs::exists(locked_staging));
  EXPECT_EQ(all_entries(trash_folder()).size(), before.size() - 3);
}

TEST_F(PurgeRecovery, AStagingFolderLeftBeforeAnythingWasStagedIsRemoved) {
  fs::create_directories(trash_folder() / ".purge-Norec1");
  make_staging(".purge-Empty1", "");
  make_staging(".purge-Broken", "{");
  ASSERT_THAT(finish_pending_purge(root()), Succeeds());
  EXPECT_TRUE(fs::is_empty(trash_folder()));
}

// A trash killed before its entry moved leaves a key without its entry; an
// entry put into the trash folder by hand has no key.
TEST_F(PurgeRecovery, RecoveryMakesKeysAndEntriesAgree) {
  write_document("Book/Back.md", "back");
  write_document("Book/Gone.md", "gone");
  write_document("Book/Held.md", "held");
  model::Manifest listed = manifest();
  listed.order = {{"Book", {"Back.md", "Held.md"}}};
  listed.tags = {{"Book/Back.md", {"red"}}};
  replace_manifest(listed);
  for (std::string_view rel : {"Book/Gone.md", "Book/Held.md"}) {
    ASSERT_THAT(move_to_trash(workspace, item(rel)), Succeeds());
  }
  // Back.md's trash is killed once its key is saved (the step record's
  // rename, then the manifest's), before the entry's own rename.
  testing::InjectedCrash crash(platform::Operation::rename, 3);
  crash([&] { (void)move_to_trash(workspace, item("Book/Back.md")); });
  ASSERT_TRUE(crash.fired());
  ASSERT_TRUE(manifest().trash.contains("Back.md"));
  ASSERT_TRUE(fs::exists(at("Book/Back.md")));
  // Gone.md is nowhere, Held.md lies in a staging folder whose purge still
  // runs, Orphan.md is listed nowhere.
  fs::remove(trash_folder() / "Gone.md");
  const fs::path staging = make_staging(".purge-Runnin", R"({"Held.md":"Book/Held.md"})");
  fs::rename(trash_folder() / "Held.md", staging / "Held.md");
  auto holder = platform::LockFile::open_existing(staging / ".penwick-purge.json");
  ASSERT_THAT(holder, Succeeds());
  ASSERT_EQ((*holder)->lock_exclusive(platform::LockWait::no_wait), platform::LockAttempt::locked);
  testing::write_bytes(trash_folder() / "Orphan.md", "orphan");
  const std::uint64_t generation = manifest().trash_generation;

  ASSERT_THAT(recover_trash(root()), Succeeds());
  const model::Manifest recovered = manifest();
  EXPECT_EQ(recovered.trash, (TrashMap{{"Held.md", "Book/Held.md"}, {"Orphan.md", "Orphan.md"}}));
  EXPECT_EQ(recovered.trash_metadata.size(), 1u);
  EXPECT_EQ(recovered.tags, (model::TagLists{{"Book/Back.md", {"red"}}}));
  EXPECT_EQ(recovered.order.at("Book"), std::vector<std::string>{"Back.md"});
  EXPECT_EQ(recovered.trash_generation, generation + 1);
  EXPECT_EQ(testing::folder_names(library_folder() / ".novel"), (std::vector<std::string>{"manifest.json", "trash"}));

  // Nothing is left to mend: the manifest stays as it is.
  const std::string bytes = testing::read_bytes(manifest_file());
  ASSERT_THAT(recover_trash(root()), Succeeds());
  EXPECT_EQ(testing::read_bytes(manifest_file()), bytes);
  auto restored = restore_from_trash(workspace, "managed", "Orphan.md");
  ASSERT_THAT(restored, Succeeds());
  EXPECT_EQ(testing::read_bytes(at(restored->rel)), "orphan");
}

// The manifest's tags become `tags`.
void set_tags(SmallLibrary& shelf, const model::TagLists& tags) {
  model::Manifest tagged = shelf.manifest();
  tagged.tags = tags;
  shelf.replace_manifest(tagged);
}

// A trash or restore killed after its first save: wherever the entry then
// stands, it has its own metadata and nothing else has it. Each run is
// killed right before its nth rename: the step record's is the first, the
// first manifest save's the second, the entry's own the third and the
// second save's the fourth.
struct KilledRun {
  int rename;
  bool entry_in_trash;
  model::TagLists tags;
};

TEST_F(PurgeRecovery, AKilledTrashLeavesTheMetadataWithTheEntryWhereverItStands) {
  const KilledRun runs[] = {
      {.rename = 3, .entry_in_trash = false, .tags = {{"a.md", {"old"}}}},
      {.rename = 4, .entry_in_trash = true, .tags = {}},
  };
  for (const KilledRun& run : runs) {
    SCOPED_TRACE(run.rename);
    SmallLibrary shelf;
    shelf.write_document("a.md", "text");
    set_tags(shelf, {{"a.md", {"old"}}});
    testing::InjectedCrash crash(platform::Operation::rename, run.rename);
    crash([&] { (void)move_to_trash(shelf.workspace, shelf.item("a.md")); });
    ASSERT_TRUE(crash.fired());
    ASSERT_EQ(fs::exists(shelf.trash_folder() / "a.md"), run.entry_in_trash);

    ASSERT_THAT(recover_trash(shelf.root()), Succeeds());
    const model::Manifest recovered = shelf.manifest();
    EXPECT_EQ(recovered.tags, run.tags);
    EXPECT_EQ(recovered.trash.contains("a.md"), run.entry_in_trash);
    if (run.entry_in_trash) {
      EXPECT_EQ(recovered.trash_metadata.at("a.md").tags.at(""), std::vector<std::string>{"old"});
    }
  }
}

// The restore finds "a.md" taken and restores to "a 2.md".
TEST_F(PurgeRecovery, AKilledRestoreLeavesTheMetadataWithTheEntryWhereverItStands) {
  const KilledRun runs[] = {
      {.rename = 3, .entry_in_trash = true, .tags = {{"a.md", {"new"}}}},
      {.rename = 4, .entry_in_trash = false, .tags = {{"a 2.md", {"old"}}, {"a.md", {"new"}}}},
  };
  for (const KilledRun& run : runs) {
    SCOPED_TRACE(run.rename);
    SmallLibrary shelf;
    shelf.write_document("a.md", "first");
    set_tags(shelf, {{"a.md", {"old"}}});
    ASSERT_THAT(move_to_trash(shelf.workspace, shelf.item("a.md")), Succeeds());
    shelf.write_document("a.md", "second");
    set_tags(shelf, {{"a.md", {"new"}}});
    testing::InjectedCrash crash(platform::Operation::rename, run.rename);
    crash([&] { (void)restore_from_trash(shelf.workspace, "managed", "a.md"); });
    ASSERT_TRUE(crash.fired());
    ASSERT_EQ(fs::exists(shelf.at("a 2.md")), !run.entry_in_trash);

    ASSERT_THAT(recover_trash(shelf.root()), Succeeds());
    const model::Manifest recovered = shelf.manifest();
    EXPECT_EQ(recovered.tags, run.tags);
    EXPECT_EQ(recovered.trash.contains("a.md"), run.entry_in_trash);
    EXPECT_EQ(recovered.trash_metadata.contains("a.md"), run.entry_in_trash);
  }
}

// A root past the bound that adds may reach (ideas of 9.9 MB, as an earlier
// version could leave): a trash and a restore killed at their steps (before
// the first save's rename, before the entry's, before the second save's),
// and meanwhile a sync tool brings back into the trash folder an entry that
// no key names, so that the settling lists one more key. A start settles
// it: the chapter's records are whole where it stands, the trash lists what
// its folder holds, the ideas are all there, and the step record is gone.
TEST(KilledInAFullRoot, AStartSettlesTheTrashAndRemovesTheStepRecord) {
  struct Killed {
    const char* name;
    bool trashed_first;
    int rename;
    bool entry_in_trash;
  };
  const Killed runs[] = {
      {"trash", false, 2, false}, {"trash", false, 3, false}, {"trash", false, 4, true},
      {"restore", true, 2, true}, {"restore", true, 3, true}, {"restore", true, 4, false},
  };
  const std::vector<std::string> ideas(11, std::string(300'000 * 3, 'x'));
  for (const Killed& run : runs) {
    SCOPED_TRACE(std::string(run.name) + ", killed before rename " + std::to_string(run.rename));
    SmallLibrary shelf;
    shelf.write_document("a.md", "text");
    {
      auto loaded = outline_store::load_manifest(shelf.root());
      ASSERT_THAT(loaded, Succeeds());
      loaded->manifest.tags = {{"a.md", {"甲"}}};
      loaded->manifest.notes = ideas;
      ASSERT_THAT(outline_store::save_manifest(shelf.root(), loaded->manifest, loaded->revision,
                                               outline_store::RecordChange::moves_or_removes),
                  Succeeds());
    }
    ASSERT_TRUE(outline_store::manifest_is_full(shelf.root()));
    if (run.trashed_first) {
      ASSERT_THAT(move_to_trash(shelf.workspace, shelf.item("a.md")), Succeeds());
    }
    testing::InjectedCrash crash(platform::Operation::rename, run.rename);
    crash([&] {
      if (run.trashed_first) {
        (void)restore_from_trash(shelf.workspace, "managed", "a.md");
      } else {
        (void)move_to_trash(shelf.workspace, shelf.item("a.md"));
      }
    });
    ASSERT_TRUE(crash.fired());
    ASSERT_EQ(fs::exists(shelf.trash_folder() / "a.md"), run.entry_in_trash);
    ASSERT_TRUE(fs::exists(shelf.library_folder() / ".novel/.penwick-trash-step.json"));
    testing::write_bytes(shelf.trash_folder() / "旧稿.md", "old");

    ASSERT_THAT(settle_interrupted_trash(shelf.workspace, "managed"), Succeeds());
    const model::Manifest settled = shelf.manifest();
    EXPECT_EQ(settled.notes, ideas);
    TrashMap listed{{"旧稿.md", "旧稿.md"}};
    if (run.entry_in_trash) {
      listed.emplace("a.md", "a.md");
      EXPECT_TRUE(settled.tags.empty());
      EXPECT_EQ(settled.trash_metadata.at("a.md").tags, (model::TagLists{{"", {"甲"}}}));
    } else {
      EXPECT_EQ(settled.tags, (model::TagLists{{"a.md", {"甲"}}}));
    }
    EXPECT_EQ(settled.trash, listed);
    EXPECT_EQ(testing::folder_names(shelf.library_folder() / ".novel"),
              (std::vector<std::string>{"manifest.json", "trash"}));
  }
}

// A trashed entry deleted by hand leaves its key: the key goes with its own
// metadata, and a new entry standing at its old place keeps its own, in the
// view and once any trash operation has saved the settled map.
TEST_F(PurgeRecovery, AKeyWhoseEntryWasDeletedTakesOnlyItsOwnMetadataAway) {
  write_document("a.md", "old");
  set_tags(*this, {{"a.md", {"old"}}});
  ASSERT_THAT(move_to_trash(workspace, item("a.md")), Succeeds());
  write_document("a.md", "new");
  set_tags(*this, {{"a.md", {"new"}}});
  fs::remove(trash_folder() / "a.md");

  auto shown = load_materials(workspace, "managed");
  ASSERT_THAT(shown, Succeeds());
  EXPECT_EQ(shown->manifest.tags, (model::TagLists{{"a.md", {"new"}}}));
  EXPECT_TRUE(shown->manifest.trash.empty());
  ASSERT_THAT(recover_trash(root()), Succeeds());
  EXPECT_EQ(manifest().tags, (model::TagLists{{"a.md", {"new"}}}));
  EXPECT_TRUE(manifest().trash_metadata.empty());
}

TEST_F(PurgeRecovery, AFailedSettlingAnswersItsErrorAndTheNextRunFinishes) {
  trash_document("A.md", "a", "A.md");
  const fs::path staging = make_staging(".purge-Fail01", R"({"A.md":"A.md","C.md":"C.md"})");
  fs::rename(trash_folder() / "A.md", staging / "A.md");
  testing::write_bytes(staging / "C.md", "c");
  write_document("F.md", "f");
  {
    ScopedFailure failure(platform::Operation::remove, 1, EIO);
    EXPECT_THAT(move_to_trash(workspace, item("F.md")), FailsWith(errors::io_error_text(EIO)));
  }
  EXPECT_EQ(testing::read_bytes(at("F.md")), "f");
  EXPECT_EQ(testing::read_bytes(staging / "C.md"), "c");
  EXPECT_TRUE(fs::exists(staging / ".penwick-purge.json"));

  ASSERT_THAT(move_to_trash(workspace, item("F.md")), Succeeds());
  EXPECT_EQ(testing::folder_names(trash_folder()), (std::vector<std::string>{"A.md", "F.md"}));
}

TEST_F(PurgeRecovery, SettlingNeverReplacesAnEntryInTheTrashFolder) {
  fs::create_directories(trash_folder());
  testing::write_bytes(trash_folder() / "A.md", "in the trash");
  const fs::path staging = make_staging(".purge-Clash1", R"({"A.md":"A.md"})");
  testing::write_bytes(staging / "A.md", "staged");
  EXPECT_THAT(settle_purge(staging, trash_folder(), {{"A.md", "A.md"}}, {{"A.md", "A.md"}}), FailsWith("NAME_EXISTS"));
  EXPECT_EQ(testing::read_bytes(trash_folder() / "A.md"), "in the trash");
  EXPECT_EQ(testing::read_bytes(staging / "A.md"), "staged");

  // Something the record does not name keeps the staging folder in place.
  fs::remove(trash_folder() / "A.md");
  testing::write_bytes(staging / "stray.md", "stray");
  EXPECT_THAT(settle_purge(staging, trash_folder(), {{"A.md", "A.md"}}, {{"A.md", "A.md"}}),
              FailsWith(errors::io_error_text(ENOTEMPTY)));
  EXPECT_EQ(testing::read_bytes(staging / "stray.md"), "stray");
  EXPECT_EQ(testing::read_bytes(trash_folder() / "A.md"), "staged");
}

}  // namespace
}  // namespace penwick::trash
