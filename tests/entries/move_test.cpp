/*
 * Tests rename_entry and move_entry inside the "managed" root, checking both the files under
 * roots.library and the manifest's order lists, tags and typography records. The fixture's rename
 * and move helpers fix the root, and three_documents seeds the root's order with three tagged
 * documents, each with a record. The cases cover how names get their extension, reordering without
 * touching the disk, re-keying a folder's whole subtree, refused moves that change nothing, a loop
 * through a symlink, and putting the entry back when the manifest save fails.
 */
#include <cerrno>

#include "entries/entries.hpp"
#include "errors/errors.hpp"
#include "support/test_support.hpp"
#include "two_roots.hpp"

namespace penwick::entries {
namespace {

using platform::Operation;
using testing::FailsStartingWith;
using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// The revision doubles as a label, so each document's record differs from the others and can be
// followed through a rename.
model::Stored titled_record(std::string_view revision) {
  return model::Stored{.revision = std::string(revision), .styles = {}, .title_line = true};
}

// folder is declared before roots, so its path already exists when roots is built from it.
class MoveEntries : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  TwoRoots roots{folder.path()};

  // The root holds "A.md", "B.md", "C.md" in that order, each tagged and
  // with a record.
  void three_documents() {
    model::Manifest manifest;
    for (std::string_view name : {"A.md", "B.md", "C.md"}) {
      roots.write("managed", name, name);
      manifest.order[""].emplace_back(name);
      manifest.tags[std::string(name)] = {std::string("tag ") + std::string(name)};
      manifest.typography[std::string(name)] = titled_record(name);
    }
    roots.store_manifest("managed", manifest);
  }

  std::expected<model::Item, std::string> rename(std::string_view rel, std::string_view name) {
    return rename_entry(roots.workspace, {"managed", std::string(rel)}, name);
  }
  // before names the sibling the entry should land in front of; as the reorder test shows, a name
  // not in the folder places the entry last.
  std::expected<model::Item, std::string> move(std::string_view rel, std::string_view to,
                                               std::optional<std::string> before = std::nullopt) {
    return move_entry(roots.workspace, {"managed", std::string(rel)}, {"managed", std::string(to)}, std::nullopt,
                      before);
  }
};

// The cases form a chain, each renaming the previous case's result. Names already ending in .md,
// .TXT or .MarkDown keep it, surrounding whitespace is trimmed, "six.doc" gains ".md", and folders
// never gain an extension.
TEST_F(MoveEntries, RenameAddsMdOnlyToDocumentsWithoutADocumentExtension) {
  const struct {
    std::string_view from;
    std::string_view name;
    std::string_view rel;
  } cases[] = {
      {"a.md", "Two", "Two.md"},
      {"Two.md", "Three.TXT", "Three.TXT"},
      {"Three.TXT", "four.MarkDown", "four.MarkDown"},
      {"four.MarkDown", " five.md\t", "five.md"},
      {"five.md", "six.doc", "six.doc.md"},
      {"Folder", "Shelf", "Shelf"},
      {"Shelf", "Shelf.v2", "Shelf.v2"},
  };
  roots.write("managed", "a.md", "bytes");
  roots.make_folder("managed", "Folder");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto renamed = rename(c.from, c.name);
    ASSERT_THAT(renamed, Succeeds());
    EXPECT_EQ(*renamed, (model::Item{"managed", std::string(c.rel)}));
    EXPECT_TRUE(fs::exists(roots.library / c.rel));
    EXPECT_FALSE(fs::exists(roots.library / c.from));
  }
  // One file travelled through all five document renames, so its bytes must still be the ones
  // written at the start.
  EXPECT_EQ(testing::read_bytes(roots.library / "six.doc.md"), "bytes");
}

TEST_F(MoveEntries, RenameCarriesTagsAndRecordAndPlacesTheEntryLast) {
  three_documents();
  // "Z" becomes "Z.md". Its tags and record move to the new key, and it goes to the end of the
  // root's order.
  ASSERT_THAT(rename("A.md", "Z"), Succeeds());

  const model::Manifest manifest = roots.manifest("managed");
  EXPECT_EQ(manifest.order.at(""), (std::vector<std::string>{"B.md", "C.md", "Z.md"}));
  EXPECT_EQ(manifest.tags.at("Z.md"), std::vector<std::string>{"tag A.md"});
  EXPECT_FALSE(manifest.tags.contains("A.md"));
  EXPECT_EQ(manifest.typography.at("Z.md"), titled_record("A.md"));
  EXPECT_FALSE(manifest.typography.contains("A.md"));
  EXPECT_EQ(testing::read_bytes(roots.library / "Z.md"), "A.md");
}

TEST_F(MoveEntries, RenameToItsOwnNameOnlyMovesTheEntryLast) {
  three_documents();
  // ".novel" holds the manifest, so leaving it out shows that the files stay the same even though
  // the order changes.
  const Snapshot files = snapshot_without(roots.library, ".novel");
  auto renamed = rename("A.md", "A.md");
  ASSERT_THAT(renamed, Succeeds());
  EXPECT_EQ(*renamed, (model::Item{"managed", "A.md"}));
  EXPECT_EQ(snapshot_without(roots.library, ".novel"), files);
  const model::Manifest manifest = roots.manifest("managed");
  EXPECT_EQ(manifest.order.at(""), (std::vector<std::string>{"B.md", "C.md", "A.md"}));
  EXPECT_EQ(manifest.tags.at("A.md"), std::vector<std::string>{"tag A.md"});
}

TEST_F(MoveEntries, MoveInItsOwnFolderReordersWithoutTouchingTheDisk) {
  three_documents();
  const Snapshot files = snapshot_without(roots.library, ".novel");
  // C placed before A turns A, B, C into C, A, B.
  ASSERT_THAT(move("C.md", "", "A.md"), Succeeds());
  EXPECT_EQ(roots.manifest("managed").order.at(""), (std::vector<std::string>{"C.md", "A.md", "B.md"}));
  // "Nobody.md" is not in the folder, so C goes last again, giving back A, B, C.
  ASSERT_THAT(move("C.md", "", "Nobody.md"), Succeeds());
  EXPECT_EQ(roots.manifest("managed").order.at(""), (std::vector<std::string>{"A.md", "B.md", "C.md"}));
  EXPECT_EQ(snapshot_without(roots.library, ".novel"), files);
}

// Moving "Book" into "Shelf" re-keys the whole subtree of "Book" and nothing
// that merely begins with its name.
TEST_F(MoveEntries, MovingAFolderCarriesItsSubtreeAndLeavesLookalikesAlone) {
  // "Book 2" starts with the same characters as "Book". The subtree must match whole path
  // segments, so "Book 2" and its keys have to stay where they are.
  roots.write("managed", "Book/Part 1/Ch.md", "chapter");
  roots.write("managed", "Book 2/x.md", "other");
  roots.make_folder("managed", "Shelf");
  roots.write("managed", "Shelf/First.md", "first");
  model::Manifest manifest;
  manifest.order = {{"", {"Book", "Book 2", "Shelf"}}, {"Book", {"Part 1"}}, {"Book/Part 1", {"Ch.md"}},
                    {"Book 2", {"x.md"}}};
  manifest.tags = {{"Book", {"b"}}, {"Book/Part 1/Ch.md", {"c"}}, {"Book 2/x.md", {"x"}}};
  manifest.typography = {{"Book/Part 1/Ch.md", titled_record("c")}, {"Book 2/x.md", titled_record("x")}};
  roots.store_manifest("managed", manifest);

  // "Shelf" has no order list in the manifest yet. After the move its list holds "Book" ahead of
  // "First.md", the file found on disk.
  auto moved = move("Book", "Shelf", "First.md");
  ASSERT_THAT(moved, Succeeds());
  EXPECT_EQ(*moved, (model::Item{"managed", "Shelf/Book"}));
  EXPECT_EQ(testing::read_bytes(roots.library / "Shelf/Book/Part 1/Ch.md"), "chapter");
  EXPECT_FALSE(fs::exists(roots.library / "Book"));

  const model::Manifest after = roots.manifest("managed");
  // "Book" leaves the root's list, and every key under "Book" is re-keyed under "Shelf/Book", with
  // its tags and records.
  EXPECT_EQ(after.order, (model::OrderLists{{"", {"Book 2", "Shelf"}},
                                            {"Book 2", {"x.md"}},
                                            {"Shelf", {"Book", "First.md"}},
                                            {"Shelf/Book", {"Part 1"}},
                                            {"Shelf/Book/Part 1", {"Ch.md"}}}));
  EXPECT_EQ(after.tags,
            (model::TagLists{{"Book 2/x.md", {"x"}}, {"Shelf/Book", {"b"}}, {"Shelf/Book/Part 1/Ch.md", {"c"}}}));
  EXPECT_EQ(after.typography,
            (model::Typography{{"Book 2/x.md", titled_record("x")}, {"Shelf/Book/Part 1/Ch.md", titled_record("c")}}));
}

TEST_F(MoveEntries, RefusedMovesChangeNothing) {
  roots.write("managed", "Book/Part/Ch.md", "chapter");
  roots.write("managed", "Doc.md", "doc");
  roots.write("managed", "Shelf/Doc.md", "other doc");
  roots.write("managed", "Taken.md", "taken");
  // This full snapshot, ".novel" included, covers all ten refused calls. Any one of them that
  // wrote something fails the last check.
  const Snapshot before = snapshot(roots.library);

  // Moving a folder into itself or its own descendant, or into a document, is INVALID_MOVE. The
  // empty rel is the root, which can be neither moved nor renamed.
  EXPECT_THAT(move("Book", "Book"), FailsWith("INVALID_MOVE"));
  EXPECT_THAT(move("Book", "Book/Part"), FailsWith("INVALID_MOVE"));
  EXPECT_THAT(move("Book/Part", "Doc.md"), FailsWith("INVALID_MOVE"));
  EXPECT_THAT(move("", "Book"), FailsWith("ROOT_OPERATION"));
  EXPECT_THAT(rename("", "New root"), FailsWith("ROOT_OPERATION"));
  EXPECT_THAT(move("Doc.md", "Shelf"), FailsWith("NAME_EXISTS"));
  // "Taken" becomes "Taken.md", which already exists. A name of only whitespace is INVALID_NAME,
  // and a missing source reports the system's error text.
  EXPECT_THAT(rename("Doc.md", "Taken"), FailsWith("NAME_EXISTS"));
  EXPECT_THAT(rename("Doc.md", "a:b"), FailsWith("INVALID_PATH"));
  EXPECT_THAT(rename("Doc.md", " "), FailsWith("INVALID_NAME"));
  EXPECT_THAT(move("Gone.md", "Shelf"), FailsStartingWith("No such file or directory"));
  EXPECT_EQ(snapshot(roots.library), before);
}

// "Shelf/Link" leads back into "Book": the kernel would refuse the rename,
// but the same folder in another root would be copied into itself.
TEST_F(MoveEntries, AFolderCannotBeMovedIntoItselfThroughALink) {
  roots.write("managed", "Book/Ch.md", "chapter");
  roots.make_folder("managed", "Shelf");
  // The link is made before "Inner", so "Shelf/Link/Inner" leads to "Book/Inner" inside the very
  // folder being moved.
  fs::create_directory_symlink(roots.library / "Book", roots.library / "Shelf/Link");
  roots.make_folder("managed", "Book/Inner");
  EXPECT_THAT(move("Book", "Shelf/Link/Inner"), FailsWith("INVALID_MOVE"));
  EXPECT_EQ(testing::read_bytes(roots.library / "Book/Ch.md"), "chapter");
}

TEST_F(MoveEntries, AFailedManifestSavePutsTheEntryBack) {
  three_documents();
  roots.make_folder("managed", "Shelf");
  const Snapshot before = snapshot(roots.library);
  {
    // The first rename moves the entry, the second would replace the manifest.
    ScopedFailure failure(Operation::rename, 2, EIO);
    EXPECT_THAT(move("A.md", "Shelf"), FailsWith("failed to persist temporary file: " + errors::io_error_text(EIO)));
  }
  // The whole snapshot is equal, so the entry came back from "Shelf" and no temporary manifest
  // file was left.
  EXPECT_EQ(snapshot(roots.library), before);

  {
    // The move back fails too: the entry stays at its new place, the
    // manifest as it was, and the answer says why it could not return.
    ScopedFailure failure(Operation::write, 1, EIO);
    platform::inject_failure(Operation::rename, 2, EXDEV);
    // The answer carries the text of the failed move back (EXDEV), not the failure that started
    // the rollback.
    EXPECT_THAT(move("A.md", "Shelf"), FailsWith(errors::io_error_text(EXDEV)));
  }
  EXPECT_EQ(testing::read_bytes(roots.library / "Shelf/A.md"), "A.md");
  EXPECT_EQ(testing::read_bytes(roots.library / ".novel/manifest.json"),
            before.at(".novel/manifest.json"));
}

}  // namespace
}  // namespace penwick::entries
