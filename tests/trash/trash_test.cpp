/*
 * Tests the trash module's helpers and its trash and restore operations, each on a fresh
 * SmallLibrary whose workspace holds the root "managed". The pure helpers come first: which keys
 * are valid, order_position, the purge record's JSON form, and where the trash folder lies.
 * Trashing is then checked against the manifest's trash map, its generation counter and the
 * per-key metadata. Restoring is checked against the order lists, tags and typography records that
 * trashing detached. Each refusal also checks that the manifest bytes, and where it matters the
 * trash folder, stayed as they were.
 */
#include "trash/trash.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "errors/errors.hpp"
#include "trash/trash_fixture.hpp"

namespace penwick::trash {
namespace {

using testing::FailsWith;
using testing::Succeeds;

// Only the revision text varies, so "r1" and "r2" tell two records apart when a test follows one
// record to its new rel.
model::Stored stored(std::string_view revision) { return model::Stored{std::string(revision), {}, true}; }

// A valid key is a single non-empty name that is not hidden. It must not be "..", must hold no
// separator ('/', '\\', ':'), no C0 or C1 control (tab, 0x1F, 0x7F, U+0085, U+009F) and no invalid
// UTF-8 such as 0xFF. Non-ASCII letters and U+00A0 are allowed.
TEST(TrashKey, ValidKeysAreOneVisibleNameWithoutPathSyntax) {
  const struct {
    std::string_view key;
    bool valid;
  } cases[] = {
      {"Chapter.md", true},   {"Chapter 2.md", true}, {"第一章.md", true},  {"Book", true},
      {"a.b.c", true},        {"", false},            {".hidden", false},   {"..", false},
      {"a/b", false},         {"a:b", false},         {"a\\b", false},      {"a\tb", false},
      {"a\x1f", false},       {"a\x7f", false},       {"a\xC2\x85", false}, {"a\xC2\x9F", false},
      {"a\xC2\xA0", true},    {"a\xFF", false},
  };
  for (const auto& [key, valid] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(is_valid_trash_key(key), valid);
  }
}

// Only the last component of the rel is looked up, and the first match wins. "Book/Chapter.md"
// gives index 1 even though index 2 matches too, and "Book" matches nothing.
TEST(OrderPosition, FindsTheFirstCopyOfTheRelsName) {
  const std::vector<std::string> list = {"Intro.md", "Chapter.md", "Chapter.md"};
  EXPECT_EQ(order_position(list, "Book/Chapter.md"), 1u);
  EXPECT_EQ(order_position(list, "Intro.md"), 0u);
  EXPECT_EQ(order_position(list, "Book"), std::nullopt);
  EXPECT_EQ(order_position({}, "Intro.md"), std::nullopt);
}

// The record is compact JSON with keys in byte order, so "B" (0x42) precedes "a" (0x61) precedes
// "b.md". Quotes are escaped and non-ASCII text is written as it is.
TEST(PurgeRecord, IsCompactWithKeysInByteOrderAndReadsBack) {
  const TrashMap purge_set = {{"b.md", "x/b.md"}, {"a", "第一卷/a"}, {"B", "\"q\""}};
  auto text = write_purge_record(purge_set);
  ASSERT_THAT(text, Succeeds());
  EXPECT_EQ(*text, R"({"B":"\"q\"","a":"第一卷/a","b.md":"x/b.md"})");
  EXPECT_EQ(read_purge_record(*text), purge_set);
  // Whitespace around the object is accepted, and "{}" reads back as an empty purge set rather
  // than as a failure.
  EXPECT_EQ(read_purge_record(" " + *text + "\n\t"), purge_set);
  EXPECT_EQ(read_purge_record("{}"), TrashMap{});
  // Each of these reads as nullopt: empty text, an array, an unclosed object, a non-string or null
  // value, trailing text after the object, and a bare string.
  for (std::string_view bad : {"", "[]", "{", R"({"a":1})", R"({"a":null})", R"({"a":"x"} {})", "\"a\""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(read_purge_record(bad), std::nullopt);
  }
  // A key that is not valid UTF-8 makes writing fail instead of producing malformed JSON.
  EXPECT_THAT(write_purge_record({{"a\xFF", "a"}}), testing::FailsStartingWith("path contains invalid UTF-8"));
}

using TrashFolder = TrashTest;

// The path is library/.novel/trash, and computing it does not create the folder.
TEST_F(TrashFolder, IsBelowNovelAndRefusesAnythingButFolders) {
  EXPECT_EQ(trash_folder_path(library_folder()), trash_folder());
  EXPECT_FALSE(fs::exists(trash_folder()));
  fs::create_directories(folder / "elsewhere");
  const struct {
    std::string_view name;
    void (*make)(const fs::path& root, const fs::path& elsewhere);
  } cases[] = {
      {"trash is a file", [](const fs::path& root, const fs::path&) { testing::write_bytes(root / ".novel/trash", "x"); }},
      {"trash is a link", [](const fs::path& root, const fs::path& elsewhere) {
         fs::create_directory_symlink(elsewhere, root / ".novel/trash");
       }},
      {".novel is a file", [](const fs::path& root, const fs::path&) { testing::write_bytes(root / ".novel", "x"); }},
      {".novel is a link", [](const fs::path& root, const fs::path& elsewhere) {
         fs::create_directory_symlink(elsewhere, root / ".novel");
       }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    const fs::path root = folder / "roots" / name;
    fs::create_directories(root / ".novel");
    // For the ".novel" cases the folder just made is removed again, so make() can put a file or
    // link in its place. For the trash cases, .novel stays a real folder.
    if (std::string_view(name).starts_with(".novel")) fs::remove(root / ".novel");
    make(root, folder / "elsewhere");
    EXPECT_THAT(trash_folder_path(root), FailsWith("INVALID_PATH"));
  }
}

using Trashing = TrashTest;

// Colliding names get " N" starting at 2. For a document the number goes before the extension
// ("Chapter 2.md"); for a folder it goes after the whole name ("Book.v1 2"). Each successful
// trashing raises the generation by exactly one.
TEST_F(Trashing, EntriesOfOneNameGetNumberedKeysAndEachKeepsItsRel) {
  write_document("Chapter.md", "root");
  write_document("A/Chapter.md", "a");
  write_document("B/Chapter.md", "b");
  fs::create_directories(at("Book.v1"));
  fs::create_directories(at("A/Book.v1"));
  for (std::string_view rel : {"Chapter.md", "A/Chapter.md", "B/Chapter.md", "Book.v1", "A/Book.v1"}) {
    SCOPED_TRACE(rel);
    const std::uint64_t generation = manifest().trash_generation;
    ASSERT_THAT(move_to_trash(workspace, item(rel)), Succeeds());
    EXPECT_EQ(manifest().trash_generation, generation + 1);
    EXPECT_FALSE(fs::exists(at(rel)));
  }
  const TrashMap expected = {{"Chapter.md", "Chapter.md"}, {"Chapter 2.md", "A/Chapter.md"},
                             {"Chapter 3.md", "B/Chapter.md"}, {"Book.v1", "Book.v1"},
                             {"Book.v1 2", "A/Book.v1"}};
  EXPECT_EQ(manifest().trash, expected);
  // The listing is in byte order: ' ' (0x20) sorts before '.' (0x2E), so "Chapter 2.md" and
  // "Chapter 3.md" come before "Chapter.md".
  EXPECT_EQ(testing::folder_names(trash_folder()),
            (std::vector<std::string>{"Book.v1", "Book.v1 2", "Chapter 2.md", "Chapter 3.md", "Chapter.md"}));
  EXPECT_EQ(testing::read_bytes(trash_folder() / "Chapter 3.md"), "b");
  EXPECT_EQ(manifest().trash_metadata.size(), 5u);
}

// An empty rel names the root itself. It is refused as ROOT_OPERATION even under an unknown root
// id, so that check comes before the root is looked up, and no trash folder is made.
TEST_F(Trashing, TheRootItselfIsARootOperationAndNothingChanges) {
  const std::string before = testing::read_bytes(manifest_file());
  for (std::string_view root_id : {"managed", "no-such-root"}) {
    EXPECT_THAT(move_to_trash(workspace, model::Item{std::string(root_id), ""}), FailsWith("ROOT_OPERATION"));
  }
  EXPECT_EQ(testing::read_bytes(manifest_file()), before);
  EXPECT_FALSE(fs::exists(trash_folder()));
}

TEST_F(Trashing, RefusesWhatCannotBeResolvedAndALinkedTrashFolder) {
  write_document("Chapter.md", "x");
  EXPECT_THAT(move_to_trash(workspace, model::Item{"no-such-root", "Chapter.md"}), FailsWith("UNKNOWN_ROOT"));
  // A missing item surfaces as the I/O error text for ENOENT, not as a separate code.
  EXPECT_THAT(move_to_trash(workspace, item("Missing.md")), FailsWith(errors::io_error_text(ENOENT)));
  EXPECT_THAT(move_to_trash(workspace, item(".novel")), FailsWith("INVALID_PATH"));
  fs::create_directories(folder / "elsewhere");
  // With the trash folder replaced by a link, the move is refused; the document stays in place and
  // the link's target stays empty.
  fs::create_directory_symlink(folder / "elsewhere", trash_folder());
  EXPECT_THAT(move_to_trash(workspace, item("Chapter.md")), FailsWith("INVALID_PATH"));
  EXPECT_EQ(testing::read_bytes(at("Chapter.md")), "x");
  EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
}

// The tree hides FIFOs, devices and sockets: the trash neither takes them
// nor shows them, wherever they come from.
TEST_F(Trashing, OnlyDocumentsAndFoldersGoIntoTheTrashOrAreShownThere) {
  fs::create_directories(library_folder());
  ASSERT_EQ(::mkfifo(at("Pipe.md").c_str(), 0644), 0);
  const int unix_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(unix_socket, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = at("Socket").string();
  // The address was zero-filled and copy() adds no terminator, so a path strictly shorter than
  // sun_path keeps at least one NUL after it.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(unix_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string manifest_before = testing::read_bytes(manifest_file());
  for (std::string_view rel : {"Pipe.md", "Socket"}) {
    SCOPED_TRACE(rel);
    EXPECT_THAT(move_to_trash(workspace, item(rel)), FailsWith("INVALID_PATH"));
    // symlink_status inspects the FIFO or socket itself, showing that the refused item was left
    // where it was.
    EXPECT_TRUE(fs::exists(fs::symlink_status(at(rel))));
  }
  ::close(unix_socket);
  EXPECT_EQ(testing::read_bytes(manifest_file()), manifest_before);
  EXPECT_FALSE(fs::exists(trash_folder()));

  // One listed key's entry became a FIFO, another FIFO lies there unlisted.
  write_document("Kept.md", "kept");
  write_document("Swapped.md", "swapped");
  ASSERT_THAT(move_to_trash(workspace, item("Kept.md")), Succeeds());
  ASSERT_THAT(move_to_trash(workspace, item("Swapped.md")), Succeeds());
  // The listed key "Swapped.md" now names a FIFO, and "Loose" is an unlisted FIFO. The view shows
  // neither of them, only "Kept.md".
  fs::remove(trash_folder() / "Swapped.md");
  ASSERT_EQ(::mkfifo((trash_folder() / "Swapped.md").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((trash_folder() / "Loose").c_str(), 0644), 0);
  auto shown = load_materials(workspace, "managed");
  ASSERT_THAT(shown, Succeeds());
  EXPECT_EQ(shown->manifest.trash, (TrashMap{{"Kept.md", "Kept.md"}}));
}

// A folder "Book" with a sub-folder, a sibling whose name only begins with
// "Book", and order lists, tags and typesetting records for all of them.
class BookShelf : public TrashTest {
 protected:
  void SetUp() override {
    write_document("Intro.md", "intro");
    write_document("Book/Part 1/Chapter.md", "chapter");
    write_document("Book 2/Other.md", "other");
    model::Manifest shelf;
    // Order lists are keyed by parent rel, with "" as the library root. "Book 2" starts with
    // "Book" only as a string, which tests that subtree matching goes by whole path components.
    shelf.order = {{"", {"Intro.md", "Book", "Book 2"}},
                   {"Book", {"Part 1"}},
                   {"Book/Part 1", {"Chapter.md"}},
                   {"Book 2", {"Other.md"}}};
    shelf.tags = {{"Book", {"draft"}}, {"Book/Part 1/Chapter.md", {"red"}}, {"Book 2", {"keep"}}};
    shelf.typography = {{"Book/Part 1/Chapter.md", stored("r1")}, {"Book 2/Other.md", stored("r2")}};
    replace_manifest(shelf);
    original = shelf;
  }

  model::Manifest original;
};

// Trashing detaches every order, tag and typography record at or below "Book" and re-keys it
// relative to the folder: "Book" becomes "" and "Book/Part 1" becomes "/Part 1". Position 1 is
// Book's index in the root order list. The records of "Book 2" stay.
TEST_F(BookShelf, TrashingAFolderDetachesItsSubtreeAndRecordsItsPosition) {
  ASSERT_THAT(move_to_trash(workspace, item("Book")), Succeeds());
  const model::Manifest after = manifest();
  EXPECT_EQ(after.trash, (TrashMap{{"Book", "Book"}}));
  EXPECT_EQ(after.trash_generation, 1u);
  const model::TrashedMetadata& metadata = after.trash_metadata.at("Book");
  EXPECT_EQ(metadata.order, (model::OrderLists{{"", {"Part 1"}}, {"/Part 1", {"Chapter.md"}}}));
  EXPECT_EQ(metadata.tags, (model::TagLists{{"", {"draft"}}, {"/Part 1/Chapter.md", {"red"}}}));
  EXPECT_EQ(metadata.typography, (model::Typography{{"/Part 1/Chapter.md", stored("r1")}}));
  EXPECT_EQ(metadata.position, 1u);

  EXPECT_EQ(after.order, (model::OrderLists{{"", {"Intro.md", "Book 2"}}, {"Book 2", {"Other.md"}}}));
  EXPECT_EQ(after.tags, (model::TagLists{{"Book 2", {"keep"}}}));
  EXPECT_EQ(after.typography, (model::Typography{{"Book 2/Other.md", stored("r2")}}));
  EXPECT_EQ(testing::read_bytes(trash_folder() / "Book/Part 1/Chapter.md"), "chapter");
}

// Chapter.md was at index 0 of its parent's list, so its position is 0, and the list is left empty
// rather than removed.
TEST_F(BookShelf, PositionIsAbsentWithoutAParentListOrWithoutTheName) {
  ASSERT_THAT(move_to_trash(workspace, item("Book/Part 1/Chapter.md")), Succeeds());
  EXPECT_EQ(manifest().trash_metadata.at("Chapter.md").position, 0u);
  EXPECT_EQ(manifest().order.at("Book/Part 1"), std::vector<std::string>{});

  write_document("Book/Part 1/Unlisted.md", "unlisted");
  ASSERT_THAT(move_to_trash(workspace, item("Book/Part 1/Unlisted.md")), Succeeds());
  ASSERT_THAT(move_to_trash(workspace, item("Book 2/Other.md")), Succeeds());
  write_document("Unordered/x.md", "x");
  ASSERT_THAT(move_to_trash(workspace, item("Unordered/x.md")), Succeeds());
  const model::Manifest after = manifest();
  // Unlisted.md has a parent list that lacks its name, and x.md has no parent list at all. Both
  // record no position, and trashing x.md creates no list for "Unordered".
  EXPECT_EQ(after.trash_metadata.at("Unlisted.md").position, std::nullopt);
  EXPECT_EQ(after.trash_metadata.at("Other.md").position, 0u);
  EXPECT_EQ(after.trash_metadata.at("x.md").position, std::nullopt);
  EXPECT_FALSE(after.order.contains("Unordered"));
}

using Restoring = BookShelf;

// A single trash followed by a restore raises the generation twice, to 2, and brings back all
// three kinds of record unchanged.
TEST_F(Restoring, PutsTheEntryBackWithEverythingItHad) {
  ASSERT_THAT(move_to_trash(workspace, item("Book")), Succeeds());
  auto restored = restore_from_trash(workspace, "managed", "Book");
  ASSERT_THAT(restored, Succeeds());
  EXPECT_EQ(restored->rel, "Book");
  const model::Manifest after = manifest();
  EXPECT_EQ(after.order, original.order);
  EXPECT_EQ(after.tags, original.tags);
  EXPECT_EQ(after.typography, original.typography);
  EXPECT_TRUE(after.trash.empty());
  EXPECT_TRUE(after.trash_metadata.empty());
  EXPECT_EQ(after.trash_generation, 2u);
  EXPECT_EQ(testing::read_bytes(at("Book/Part 1/Chapter.md")), "chapter");
  EXPECT_TRUE(fs::is_empty(trash_folder()));
}

TEST_F(Restoring, TakesAFreeNameWhenTheOldOneIsTakenAndClampsThePosition) {
  ASSERT_THAT(move_to_trash(workspace, item("Book 2")), Succeeds());
  ASSERT_THAT(move_to_trash(workspace, item("Book")), Succeeds());
  // A new folder now takes "Book", and "Book 2" is free because that entry lies in the trash, so
  // the restored folder becomes "Book 2".
  fs::create_directories(at("Book"));
  // The writer's own later order: shorter than the old position, and holding
  // a stale copy of the name the entry will get.
  model::Manifest changed = manifest();
  changed.order[""] = {"Book 2"};
  replace_manifest(changed);

  auto restored = restore_from_trash(workspace, "managed", "Book");
  ASSERT_THAT(restored, Succeeds());
  EXPECT_EQ(restored->rel, "Book 2");
  EXPECT_EQ(testing::read_bytes(at("Book 2/Part 1/Chapter.md")), "chapter");
  const model::Manifest after = manifest();
  // The saved position 1 exceeds the one-name list. The stale "Book 2" already present is kept,
  // and the name does not appear twice.
  EXPECT_EQ(after.order.at(""), std::vector<std::string>{"Book 2"});
  EXPECT_EQ(after.order.at("Book 2"), std::vector<std::string>{"Part 1"});
  EXPECT_EQ(after.order.at("Book 2/Part 1"), std::vector<std::string>{"Chapter.md"});
  EXPECT_EQ(after.tags.at("Book 2"), std::vector<std::string>{"draft"});
  EXPECT_EQ(after.typography.at("Book 2/Part 1/Chapter.md"), stored("r1"));
  EXPECT_EQ(after.trash, (TrashMap{{"Book 2", "Book 2"}}));
  EXPECT_EQ(after.trash_generation, 3u);

  // Without a parent list, the position makes a new one.
  changed = manifest();
  changed.order.erase("");
  replace_manifest(changed);
  restored = restore_from_trash(workspace, "managed", "Book 2");
  ASSERT_THAT(restored, Succeeds());
  // A folder's whole name is the stem the number goes after.
  EXPECT_EQ(restored->rel, "Book 2 2");
  EXPECT_EQ(manifest().order.at(""), std::vector<std::string>{"Book 2 2"});
  EXPECT_EQ(manifest().order.at("Book 2 2"), std::vector<std::string>{"Other.md"});
}

TEST_F(Restoring, RecreatesMissingParentsAndAvoidsNamesTakenByOtherThings) {
  // Removing "Book 2" keeps that name free, so each case below shows exactly where a blocked
  // "Book" sends the restore.
  fs::remove_all(at("Book 2"));
  fs::create_directories(folder / "elsewhere");
  const struct {
    std::string_view name;
    void (*replace_book)(const fs::path& book, const fs::path& elsewhere);
    std::string_view restored_rel;
  } cases[] = {
      {"gone", [](const fs::path&, const fs::path&) {}, "Book/Part 1/Chapter.md"},
      {"file", [](const fs::path& book, const fs::path&) { testing::write_bytes(book, "a file"); },
       "Book 2/Part 1/Chapter.md"},
      // A link is never walked through, not even to a folder.
      {"link", [](const fs::path& book, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, book); },
       "Book 2/Part 1/Chapter.md"},
  };
  // Each case rewrites and trashes the chapter, then sets "Book" to be absent, a file, or a link.
  // Only an absent "Book" lets the restore recreate the parents along the original rel.
  for (const auto& [name, replace_book, restored_rel] : cases) {
    SCOPED_TRACE(name);
    write_document("Book/Part 1/Chapter.md", "chapter");
    ASSERT_THAT(move_to_trash(workspace, item("Book/Part 1/Chapter.md")), Succeeds());
    fs::remove_all(at("Book"));
    replace_book(at("Book"), folder / "elsewhere");
    auto restored = restore_from_trash(workspace, "managed", "Chapter.md");
    ASSERT_THAT(restored, Succeeds());
    EXPECT_EQ(restored->rel, restored_rel);
    EXPECT_EQ(testing::read_bytes(at(restored_rel)), "chapter");
    // The typography record follows the entry to its restored rel, whichever name the entry gets.
    EXPECT_EQ(manifest().typography.at(std::string(restored_rel)), stored("r1"));
    EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
    fs::remove_all(at("Book"));
    fs::remove_all(at("Book 2"));
    // Restoring moved the record to the new rel, so it is put back at the original path before the
    // next case trashes the chapter again.
    model::Manifest reset = manifest();
    reset.typography = original.typography;
    replace_manifest(reset);
  }
}

// With its metadata cleared, "Book" comes back as a folder alone. The order and tags it had before
// trashing are not restored.
TEST_F(Restoring, WithoutMetadataTheEntryComesBackBare) {
  ASSERT_THAT(move_to_trash(workspace, item("Book")), Succeeds());
  model::Manifest changed = manifest();
  changed.trash_metadata.clear();
  replace_manifest(changed);
  ASSERT_THAT(restore_from_trash(workspace, "managed", "Book"), Succeeds());
  const model::Manifest after = manifest();
  EXPECT_EQ(after.order, (model::OrderLists{{"", {"Intro.md", "Book 2"}}, {"Book 2", {"Other.md"}}}));
  EXPECT_FALSE(after.tags.contains("Book"));
  EXPECT_TRUE(after.trash.empty());
}

TEST_F(Restoring, MalformedKeysAreInvalidAndUnlistedOnesMissing) {
  ASSERT_THAT(move_to_trash(workspace, item("Intro.md")), Succeeds());
  const std::string before = testing::read_bytes(manifest_file());
  // Malformed keys are INVALID_TRASH_ENTRY, while a well-formed key that is not listed ("Intro
  // 2.md") is MISSING.
  for (std::string_view key : {"", ".Intro.md", "a/Intro.md", "Intro:md", "a\\b", "Intro\n.md", "..", "x\xC2\x80"}) {
    SCOPED_TRACE(key);
    EXPECT_THAT(restore_from_trash(workspace, "managed", key), FailsWith("INVALID_TRASH_ENTRY"));
  }
  EXPECT_THAT(restore_from_trash(workspace, "managed", "Intro 2.md"), FailsWith("MISSING"));
  EXPECT_THAT(restore_from_trash(workspace, "no-such-root", "Intro.md"), FailsWith("UNKNOWN_ROOT"));
  EXPECT_EQ(testing::read_bytes(manifest_file()), before);
  EXPECT_EQ(testing::read_bytes(trash_folder() / "Intro.md"), "intro");

  // The key is judged only once the manifest has loaded.
  testing::write_bytes(manifest_file(), "not a manifest");
  // A malformed key under an unreadable manifest reports MANIFEST_INVALID, not
  // INVALID_TRASH_ENTRY.
  EXPECT_THAT(restore_from_trash(workspace, "managed", "a/b"), FailsWith("MANIFEST_INVALID"));
}

TEST_F(Restoring, StoredRelsThatNameNoEntryAreRefused) {
  fs::create_directories(trash_folder() / "x.md");
  // A stored rel that is empty, escapes the library, points into .novel, or has an empty component
  // is refused. The trashed entry stays, and nothing is written outside the library.
  for (std::string_view rel : {"", "../outside.md", ".novel/x.md", "a//x.md"}) {
    SCOPED_TRACE(rel);
    model::Manifest changed = manifest();
    changed.trash = {{"x.md", std::string(rel)}};
    replace_manifest(changed);
    EXPECT_THAT(restore_from_trash(workspace, "managed", "x.md"), FailsWith("INVALID_PATH"));
  }
  EXPECT_TRUE(fs::exists(trash_folder() / "x.md"));
  EXPECT_FALSE(fs::exists(folder / "outside.md"));
}

// If the trash folder no longer holds a listed entry, restoring reports MISSING and also saves a
// manifest with that key and its metadata dropped.
TEST_F(Restoring, AKeyWhoseEntryIsGoneFromTheTrashFolderIsDropped) {
  ASSERT_THAT(move_to_trash(workspace, item("Intro.md")), Succeeds());
  fs::remove(trash_folder() / "Intro.md");
  EXPECT_THAT(restore_from_trash(workspace, "managed", "Intro.md"), FailsWith("MISSING"));
  EXPECT_TRUE(manifest().trash.empty());
  EXPECT_TRUE(manifest().trash_metadata.empty());
}

}  // namespace
}  // namespace penwick::trash
