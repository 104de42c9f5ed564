/*
 * Tests `move_entry` from the managed library into the peer root. A move copies the tree into the
 * target and rewrites the entry's order, tags and typography keys under the new prefix in the
 * target manifest. It then moves the source into its own root's trash, with the metadata a restore
 * needs. Refusals for a taken name, an unreadable target manifest, a link inside the tree or a
 * full target manifest leave both roots unchanged. Failures after the copy stands keep the copy
 * and report MOVE_COPY_RETAINED with its path.
 */
#include <cerrno>

#include "entries/entries.hpp"
#include "errors/errors.hpp"
#include "outline_store/manifest_store.hpp"
#include "support/test_support.hpp"
#include "trash/trash.hpp"
#include "two_roots.hpp"

namespace penwick::entries {
namespace {

using platform::Operation;
using testing::FailsStartingWith;
using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// Builds a record with the given revision, no styles and `title_line` false. The revision marks
// which entry a record belongs to.
model::Stored untitled_record(std::string_view revision) {
  return model::Stored{.revision = std::string(revision), .styles = {}, .title_line = false};
}

// The library holds the folder "Book" (with "Part/Ch.md" and its own order,
// tags and records) beside "Book 2"; the peer root holds "Dest" with "First.md".
class MoveAcrossRoots : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  TwoRoots roots{folder.path()};

  void SetUp() override {
    roots.write("managed", "Book/Part/Ch.md", "chapter");
    roots.write("managed", "Book/Intro.md", "intro");
    roots.write("managed", "Book 2/x.md", "other");
    model::Manifest manifest;
    // "Book 2" is listed before "Book", so a restore can be checked for putting "Book" back at its
    // old position.
    manifest.order = {{"", {"Book 2", "Book"}}, {"Book", {"Part", "Intro.md"}}, {"Book 2", {"x.md"}}};
    // "Book 2" starts with "Book", so its keys check that only "Book" itself and paths under
    // "Book/" move with the entry.
    manifest.tags = {{"Book", {"b"}}, {"Book/Part/Ch.md", {"c"}}, {"Book 2", {"x"}}};
    manifest.typography = {{"Book/Part/Ch.md", untitled_record("c")}, {"Book 2/x.md", untitled_record("x")}};
    roots.store_manifest("managed", manifest);
    roots.write(peer_root, "Dest/First.md", "first");
  }

  // Moves "Book" into the peer's "Dest". A given `before` names the sibling the moved entry is
  // placed in front of.
  std::expected<model::Item, std::string> move_book(std::optional<std::string> before = std::nullopt) {
    return move_entry(roots.workspace, {"managed", "Book"}, {std::string(peer_root), "Dest"}, std::nullopt, before);
  }
};

TEST_F(MoveAcrossRoots, CopiesTheEntryWithItsMetadataAndTrashesTheSource) {
  // Because "First.md" is given as `before`, "Book" lands ahead of it in Dest's order.
  auto moved = move_book("First.md");
  ASSERT_THAT(moved, Succeeds());
  EXPECT_EQ(*moved, (model::Item{std::string(peer_root), "Dest/Book"}));

  EXPECT_EQ(snapshot(roots.peer / "Dest"), (Snapshot{{"Book", "/"},
                                                     {"Book/Intro.md", "intro"},
                                                     {"Book/Part", "/"},
                                                     {"Book/Part/Ch.md", "chapter"},
                                                     {"First.md", "first"}}));
  const model::Manifest target = roots.manifest(peer_root);
  EXPECT_EQ(target.order, (model::OrderLists{{"Dest", {"Book", "First.md"}}, {"Dest/Book", {"Part", "Intro.md"}}}));
  EXPECT_EQ(target.tags, (model::TagLists{{"Dest/Book", {"b"}}, {"Dest/Book/Part/Ch.md", {"c"}}}));
  // Only the moved tree's record is carried over; "Book 2/x.md" stays behind.
  EXPECT_EQ(target.typography, (model::Typography{{"Dest/Book/Part/Ch.md", untitled_record("c")}}));

  // The source waits in its own root's trash with what a restore needs.
  EXPECT_FALSE(fs::exists(roots.library / "Book"));
  EXPECT_EQ(testing::read_bytes(roots.library / ".novel/trash/Book/Part/Ch.md"), "chapter");
  const model::Manifest source = roots.manifest("managed");
  EXPECT_EQ(source.trash, (std::map<std::string, std::string>{{"Book", "Book"}}));
  // Trash metadata keys are relative to the trashed entry: "" is "Book" itself and "/Part/Ch.md"
  // is its descendant.
  EXPECT_EQ(source.trash_metadata.at("Book").tags, (model::TagLists{{"", {"b"}}, {"/Part/Ch.md", {"c"}}}));
  EXPECT_EQ(source.order, (model::OrderLists{{"", {"Book 2"}}, {"Book 2", {"x.md"}}}));
  EXPECT_EQ(source.tags, (model::TagLists{{"Book 2", {"x"}}}));

  // Restoring puts the tags back under their old keys and "Book" back after "Book 2" in the
  // top-level order.
  auto restored = trash::restore_from_trash(roots.workspace, "managed", "Book");
  ASSERT_THAT(restored, Succeeds());
  EXPECT_EQ(*restored, (model::Item{"managed", "Book"}));
  EXPECT_EQ(roots.manifest("managed").tags.at("Book/Part/Ch.md"), std::vector<std::string>{"c"});
  EXPECT_EQ(roots.manifest("managed").order.at(""), (std::vector<std::string>{"Book 2", "Book"}));
}

TEST_F(MoveAcrossRoots, ATakenNameLeavesBothRootsAsTheyWereWithoutAStagingFolder) {
  roots.make_folder(peer_root, "Dest/Book");
  const Snapshot library = snapshot(roots.library);
  const Snapshot peer = snapshot(roots.peer);
  // The target name is already taken. Equal snapshots of both roots show that no staging folder
  // was left in the peer.
  EXPECT_THAT(move_book(), FailsWith("NAME_EXISTS"));
  EXPECT_EQ(snapshot(roots.library), library);
  EXPECT_EQ(snapshot(roots.peer), peer);
}

TEST_F(MoveAcrossRoots, NothingIsCopiedWhenTheTreeOrTheTargetManifestCannotBeUsed) {
  const Snapshot library = snapshot(roots.library);
  // An unparseable target manifest is refused before anything is copied.
  roots.write(peer_root, ".novel/manifest.json", "[");
  const Snapshot unreadable = snapshot(roots.peer);
  EXPECT_THAT(move_book(), FailsWith("MANIFEST_INVALID"));
  EXPECT_EQ(snapshot(roots.peer), unreadable);
  fs::remove(roots.peer / ".novel/manifest.json");

  // A link inside the moved tree is refused with UNSUPPORTED_LINK. Apart from that link, the
  // library matches its first snapshot.
  fs::create_symlink(roots.library / "Book 2/x.md", roots.library / "Book/Part/link.md");
  const Snapshot with_link = snapshot(roots.library);
  const Snapshot peer = snapshot(roots.peer);
  EXPECT_THAT(move_book(), FailsWith("UNSUPPORTED_LINK"));
  EXPECT_EQ(snapshot(roots.library), with_link);
  EXPECT_EQ(snapshot(roots.peer), peer);
  EXPECT_EQ(snapshot_without(roots.library, "Book/Part/link.md"), library);
}

// A target whose records have no room for the entry's: refused before
// anything is copied.
TEST_F(MoveAcrossRoots, NothingIsCopiedWhenTheTargetHasNoRoomForTheRecords) {
  model::Manifest full;
  full.notes.emplace_back();
  // `rest` is the size of a manifest holding one empty note, plus one. Filling the note to
  // `most_manifest_bytes - rest - 16` leaves about 16 bytes of room. For example, a limit of 1000
  // and `rest` 50 gives 934 'x' bytes, too little room for the moved entry's records.
  const std::size_t rest = model::write_manifest(full, json::Style::pretty)->size() + 1;
  full.notes.front().assign(outline_store::most_manifest_bytes - rest - 16, 'x');
  roots.store_manifest(peer_root, full);
  const Snapshot library = snapshot(roots.library);
  const Snapshot peer = snapshot(roots.peer);
  EXPECT_THAT(move_book(), FailsWith(std::string(outline_store::manifest_full)));
  EXPECT_EQ(snapshot(roots.library), library);
  EXPECT_EQ(snapshot(roots.peer), peer);
}

// Once the copy is in place it stays, and the answer says where it is.
TEST_F(MoveAcrossRoots, AFailedMetadataOrTrashStepRetainsTheCopy) {
  // A retained copy's answer is the code, the copy's path, a middle-dot separator, and then the
  // underlying error.
  const std::string retained = std::string("MOVE_COPY_RETAINED ") + (roots.peer / "Dest/Book").string() + " \u00B7 ";
  const Snapshot library = snapshot(roots.library);
  {
    // Copying the tree makes no temporary files: the first is the move's
    // record, the second the target manifest's, which is new.
    ScopedFailure failure(Operation::create_file, 2, ENOSPC);
    EXPECT_THAT(move_book(), FailsStartingWith(retained + errors::io_error_text(ENOSPC) + " at path"));
  }
  EXPECT_EQ(testing::read_bytes(roots.peer / "Dest/Book/Part/Ch.md"), "chapter");
  // The target manifest was never saved, and the library is untouched.
  EXPECT_FALSE(fs::exists(roots.peer / ".novel/manifest.json"));
  EXPECT_EQ(snapshot(roots.library), library);
  EXPECT_EQ(testing::folder_names(roots.peer / "Dest"), (std::vector<std::string>{"Book", "First.md"}));

  // The copy is removed so the second attempt can copy the tree again.
  fs::remove_all(roots.peer / "Dest/Book");
  {
    // After the record (rename 1) and the copy (rename 2) the target
    // manifest is saved (rename 3), the trash writes its step record (rename
    // 4), then the source's manifest with its trash key cannot be saved
    // (rename 5): the source stays in place.
    ScopedFailure failure(Operation::rename, 5, EIO);
    EXPECT_THAT(move_book(), FailsWith(retained + "failed to persist temporary file: " + errors::io_error_text(EIO)));
  }
  EXPECT_EQ(testing::read_bytes(roots.peer / "Dest/Book/Part/Ch.md"), "chapter");
  EXPECT_EQ(roots.manifest(peer_root).tags.at("Dest/Book/Part/Ch.md"), std::vector<std::string>{"c"});
  // Only .novel/trash may differ from the first snapshot, and it holds no "Book": the trash step
  // did not finish.
  EXPECT_EQ(snapshot_without(roots.library, ".novel/trash"), library);
  EXPECT_FALSE(fs::exists(roots.library / ".novel/trash/Book"));
  EXPECT_EQ(testing::folder_names(roots.peer / "Dest"), (std::vector<std::string>{"Book", "First.md"}));
}

}  // namespace
}  // namespace penwick::entries
