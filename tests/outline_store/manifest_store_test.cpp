/*
 * Tests load_manifest, save_manifest, touch_manifest and sync_directory_order against a temporary
 * root whose ".novel/manifest.json" holds the manifest and whose sibling index folder holds
 * project.sqlite. A load returns the manifest with a revision: the content revision of the file's
 * bytes, or none when no file exists. A save passes that revision back and is refused when the
 * file changed or appeared since. The directory_order table is brought in line with the manifest's
 * order, yet a database failure does not fail the save. Other cases cover refused links,
 * unreadable or oversized files, a size bound that depends on RecordChange, and injected system
 * failures.
 */
#include "outline_store/manifest_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "database/database.hpp"
#include "errors/errors.hpp"
#include "files/files.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::outline_store {
namespace {

namespace fs = std::filesystem;
using testing::FailsStartingWith;
using testing::FailsWith;
using testing::read_bytes;
using testing::ScopedFailure;
using testing::Succeeds;
using testing::TempFolder;
using testing::write_bytes;

using OrderRow = std::tuple<std::string, std::string, std::int64_t>;

// This is the pretty form a save writes for an empty manifest: the five keys, a two-space indent
// and a closing newline. Touch and unchanged saves are expected to leave exactly these bytes.
constexpr std::string_view empty_manifest_file =
    "{\n  \"version\": 1,\n  \"order\": {},\n  \"trash\": {},\n  \"notes\": [],\n  \"tags\": {}\n}\n";

// A root "lib" with its index folder ".penwick" beside it, neither created.
struct Root {
  TempFolder folder;
  // Root and index are siblings, so fs::remove_all on the root leaves any index folder and its
  // database untouched.
  RootContext context{folder / "lib", folder / ".penwick"};

  // write_manifest creates .novel first, so that the bytes can be written straight to this path.
  [[nodiscard]] fs::path manifest() const { return context.root / ".novel" / "manifest.json"; }
  [[nodiscard]] fs::path database() const { return context.index / "project.sqlite"; }
  void write_manifest(std::string_view bytes) const {
    fs::create_directories(manifest().parent_path());
    write_bytes(manifest(), bytes);
  }
};

// Reads every directory_order row through a fresh connection, sorted by parent and then position,
// so that comparisons do not depend on insertion order. A failed open or prepare is reported as a
// test failure and yields no rows.
std::vector<OrderRow> order_rows(const fs::path& database_file) {
  auto connection = database::Connection::open(database_file);
  EXPECT_THAT(connection, Succeeds());
  if (!connection) return {};
  auto select = connection->prepare("SELECT parent, name, position FROM directory_order ORDER BY parent, position");
  EXPECT_THAT(select, Succeeds());
  std::vector<OrderRow> rows;
  // The loop stops at the first step that is not a row, which covers both the end of the rows and
  // a step error.
  while (select && select->step() == database::Step::row) {
    rows.emplace_back(std::string(select->column_text(0)), std::string(select->column_text(1)),
                      select->column_int64(2));
  }
  return rows;
}

// A failed load is reported, and an empty Manifest is returned so that the caller's comparison
// fails instead of dereferencing an error.
model::Manifest loaded(const RootContext& root) {
  auto materials = load_manifest(root);
  EXPECT_THAT(materials, Succeeds());
  return materials ? materials->manifest : model::Manifest{};
}

TEST(ManifestStore, RootWithoutNovelLoadsEmptyAndFirstSaveCreatesFileAndTable) {
  Root root;
  fs::create_directories(root.context.root);
  auto materials = load_manifest(root.context);
  ASSERT_THAT(materials, Succeeds());
  EXPECT_FALSE(materials->revision.has_value());
  EXPECT_EQ(model::write_manifest(materials->manifest, json::Style::compact),
            R"({"version":1,"order":{},"trash":{},"notes":[],"tags":{}})");
  // Loading with nothing on disk creates nothing, not even .novel.
  EXPECT_EQ(testing::folder_names(root.context.root), std::vector<std::string>{});

  model::Manifest manifest = materials->manifest;
  manifest.order[""] = {"a", "b", "a"};
  manifest.order["卷一"] = {"c.md"};
  // With no revision, the save may only create the file. It writes the order as given, duplicates
  // included, and fills directory_order.
  ASSERT_THAT(save_manifest(root.context, manifest, std::nullopt, RecordChange::adds), Succeeds());

  EXPECT_EQ(read_bytes(root.manifest()),
            "{\n  \"version\": 1,\n  \"order\": {\n    \"\": [\n      \"a\",\n      \"b\",\n      \"a\"\n    ],\n"
            "    \"卷一\": [\n      \"c.md\"\n    ]\n  },\n  \"trash\": {},\n  \"notes\": [],\n  \"tags\": {}\n}\n");
  // Of "a" listed twice, the first position stays.
  EXPECT_EQ(order_rows(root.database()),
            (std::vector<OrderRow>{{"", "a", 0}, {"", "b", 1}, {"卷一", "c.md", 0}}));
  auto again = load_manifest(root.context);
  ASSERT_THAT(again, Succeeds());
  // The revision is that of the exact bytes written, so a later save can pass it to replace this
  // file.
  EXPECT_EQ(again->revision, text::content_revision(read_bytes(root.manifest())));
}

TEST(ManifestStore, FirstOfTwoSavesFromOneRevisionWinsTheSecondConflicts) {
  Root root;
  root.write_manifest("{}");
  auto first = load_manifest(root.context);
  auto second = load_manifest(root.context);
  ASSERT_THAT(first, Succeeds());
  ASSERT_THAT(second, Succeeds());
  EXPECT_EQ(first->revision, text::content_revision("{}"));

  first->manifest.notes.push_back("first");
  second->manifest.notes.push_back("second");
  ASSERT_THAT(save_manifest(root.context, first->manifest, first->revision, RecordChange::adds), Succeeds());
  const std::string after_first = read_bytes(root.manifest());
  // The second save still carries the revision of "{}", which no longer matches the file after the
  // first save, so it fails with CONFLICT and writes nothing.
  EXPECT_THAT(save_manifest(root.context, second->manifest, second->revision, RecordChange::adds),
              FailsWith("CONFLICT"));
  EXPECT_EQ(read_bytes(root.manifest()), after_first);
  EXPECT_EQ(loaded(root.context).notes, std::vector<std::string>{"first"});
}

TEST(ManifestStore, SaveWithoutRevisionNeverReplacesAFileThatAppeared) {
  Root root;
  auto materials = load_manifest(root.context);
  ASSERT_THAT(materials, Succeeds());
  ASSERT_FALSE(materials->revision.has_value());
  root.write_manifest(R"({"notes":["theirs"]})");
  // No revision means the caller saw no file. A file written since then makes the save fail with
  // the name-taken error instead of being overwritten.
  EXPECT_THAT(save_manifest(root.context, materials->manifest, std::nullopt, RecordChange::adds),
              FailsStartingWith(std::string(files::name_taken_prefix)));
  EXPECT_EQ(read_bytes(root.manifest()), R"({"notes":["theirs"]})");
}

TEST(ManifestStore, UnchangedSaveWritesNothingButRewritesTheTable) {
  Root root;
  root.write_manifest("{}");
  auto materials = load_manifest(root.context);
  ASSERT_THAT(materials, Succeeds());
  // "{}" comes back as the five always-written keys.
  ASSERT_THAT(save_manifest(root.context, materials->manifest, materials->revision, RecordChange::adds), Succeeds());
  EXPECT_EQ(read_bytes(root.manifest()), empty_manifest_file);

  // Someone else's order in the file, and a stale table.
  root.write_manifest(R"({"order":{"":["x.md","y.md"]}})");
  // This save turns the foreign file into the pretty form, so the next load's revision is of bytes
  // that an unchanged save reproduces exactly.
  ASSERT_THAT(save_manifest(root.context, loaded(root.context), text::content_revision(read_bytes(root.manifest())),
                            RecordChange::adds),
              Succeeds());
  materials = load_manifest(root.context);
  ASSERT_THAT(materials, Succeeds());
  const std::string bytes = read_bytes(root.manifest());
  {
    auto connection = database::Connection::open(root.database());
    ASSERT_THAT(connection, Succeeds());
    // Makes the table disagree with the manifest, so the following save has something to repair.
    ASSERT_THAT(connection->execute("DELETE FROM directory_order; INSERT INTO directory_order VALUES('z','z',9)"),
                Succeeds());
  }
  {
    // No temporary file may be made: the save only compares.
    ScopedFailure no_new_file(platform::Operation::create_file, 1, EIO);
    ASSERT_THAT(save_manifest(root.context, materials->manifest, materials->revision, RecordChange::adds), Succeeds());
  }
  EXPECT_EQ(read_bytes(root.manifest()), bytes);
  EXPECT_EQ(load_manifest(root.context)->revision, materials->revision);
  // The stale row is gone and the order comes back from the manifest, even though the file itself
  // was not touched.
  EXPECT_EQ(order_rows(root.database()), (std::vector<OrderRow>{{"", "x.md", 0}, {"", "y.md", 1}}));
}

TEST(ManifestStore, TouchWritesAMissingManifestAndKeepsAnExistingOne) {
  Root fresh;
  fs::create_directories(fresh.context.root);
  // With no manifest present, touch writes the empty pretty form and creates the database file.
  ASSERT_THAT(touch_manifest(fresh.context), Succeeds());
  EXPECT_EQ(read_bytes(fresh.manifest()), empty_manifest_file);
  EXPECT_TRUE(fs::exists(fresh.database()));

  Root listed;
  fs::create_directories(listed.context.root);
  model::Manifest manifest;
  manifest.notes = {"idea"};
  ASSERT_THAT(save_manifest(listed.context, manifest, std::nullopt, RecordChange::adds), Succeeds());
  const std::string bytes = read_bytes(listed.manifest());
  ASSERT_THAT(touch_manifest(listed.context), Succeeds());
  EXPECT_EQ(read_bytes(listed.manifest()), bytes);

  listed.write_manifest("not json");
  // Touch still reads an existing file, so invalid contents fail with MANIFEST_INVALID and are
  // left in place.
  EXPECT_THAT(touch_manifest(listed.context), FailsWith("MANIFEST_INVALID"));
  EXPECT_EQ(read_bytes(listed.manifest()), "not json");
}

TEST(ManifestStore, LinksOnTheWayToTheManifestAreRefused) {
  Root root;
  TempFolder elsewhere;
  fs::create_directories(elsewhere / "with");
  write_bytes(elsewhere / "with" / "manifest.json", "{}");
  // These are the targets outside the root: a folder holding a manifest, an empty folder, and a
  // path that does not exist.
  fs::create_directories(elsewhere / "empty");
  struct Case {
    std::string_view name;
    void (*make)(const Root&, const TempFolder&);
  };
  // Each case puts a link at .novel or at manifest.json. Whatever the link leads to, the load must
  // fail with INVALID_PATH rather than read through it.
  const Case cases[] = {
      {"novel links to a folder holding a manifest",
       [](const Root& r, const TempFolder& e) { fs::create_directory_symlink(e / "with", r.manifest().parent_path()); }},
      {"novel links to a folder without one",
       [](const Root& r, const TempFolder& e) { fs::create_directory_symlink(e / "empty", r.manifest().parent_path()); }},
      {"novel is a dangling link",
       [](const Root& r, const TempFolder& e) { fs::create_symlink(e / "missing", r.manifest().parent_path()); }},
      {"the manifest links to a file",
       [](const Root& r, const TempFolder& e) {
         fs::create_directories(r.manifest().parent_path());
         fs::create_symlink(e / "with" / "manifest.json", r.manifest());
       }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    // remove_all deletes the previous case's link itself, not its target under elsewhere, so each
    // case starts from a bare root.
    fs::remove_all(root.context.root);
    fs::create_directories(root.context.root);
    make(root, elsewhere);
    EXPECT_THAT(load_manifest(root.context), FailsWith("INVALID_PATH"));
  }
}

TEST(ManifestStore, UnreadableManifestsFailAndStayAsTheyWere) {
  struct Case {
    std::string_view bytes;
    std::string_view error;
  };
  // Refused inputs are a byte-order mark, a repeated key, a non-object, empty input, trailing text
  // and a note that is not UTF-8. Versions 2 and 0 give MANIFEST_VERSION, while 300 fails as
  // MANIFEST_INVALID.
  const Case cases[] = {
      {"\xEF\xBB\xBF{}", "MANIFEST_INVALID"},
      {R"({"version":2})", "MANIFEST_VERSION"},
      {R"({"version":0})", "MANIFEST_VERSION"},
      {R"({"version":300})", "MANIFEST_INVALID"},
      {R"({"version":1,"version":1})", "MANIFEST_INVALID"},
      {"[]", "MANIFEST_INVALID"},
      {"", "MANIFEST_INVALID"},
      {"{} x", "MANIFEST_INVALID"},
      {"{\"notes\":[\"\xFF\"]}", "MANIFEST_INVALID"},
  };
  for (const auto& [bytes, error] : cases) {
    SCOPED_TRACE(bytes);
    Root root;
    root.write_manifest(bytes);
    EXPECT_THAT(load_manifest(root.context), FailsWith(std::string(error)));
    EXPECT_EQ(read_bytes(root.manifest()), bytes);
    // A failed load leaves no index folder behind.
    EXPECT_FALSE(fs::exists(root.context.index));
  }
}

TEST(ManifestStore, ReadFailuresGiveTheSystemsText) {
  Root root;
  fs::create_directories(root.context.root);
  write_bytes(root.context.root / ".novel", "a file, not a folder");
  // Because .novel is a plain file, a load fails with ENOTDIR, while a save, which needs .novel as
  // a folder, fails with EEXIST.
  EXPECT_THAT(load_manifest(root.context), FailsWith(errors::io_error_text(ENOTDIR)));
  EXPECT_THAT(save_manifest(root.context, {}, std::nullopt, RecordChange::adds),
              FailsWith(errors::io_error_text(EEXIST)));

  fs::remove(root.context.root / ".novel");
  fs::create_directories(root.manifest());
  EXPECT_THAT(load_manifest(root.context), FailsWith(errors::io_error_text(EISDIR)));
  fs::remove(root.manifest());
  // One far larger than any manifest, put into a mounted folder by anyone,
  // is refused unread.
  root.write_manifest("{");
  // resize_file pads with zero bytes, making the file one byte over the readable bound without
  // writing it out.
  fs::resize_file(root.manifest(), most_readable_manifest_bytes + 1);
  EXPECT_THAT(load_manifest(root.context), FailsWith(errors::io_error_text(EFBIG)));
  fs::remove(root.manifest());

  root.write_manifest("{}");
  {
    ScopedFailure failing_read(platform::Operation::read, 1, EIO);
    // Only the first read call fails, and its errno's text is what the load reports.
    EXPECT_THAT(load_manifest(root.context), FailsWith(errors::io_error_text(EIO)));
  }
  // A pipe would block the reader for good.
  fs::remove(root.manifest());
  ASSERT_EQ(::mkfifo(root.manifest().c_str(), 0644), 0);
  EXPECT_THAT(load_manifest(root.context), FailsWith(std::string(files::not_plain_file)));
}

// A manifest whose file is `bytes` long: one idea fills what the rest leaves.
model::Manifest manifest_of_bytes(std::uintmax_t bytes) {
  model::Manifest manifest;
  manifest.notes.emplace_back();
  // rest is the file size for a manifest with one empty note: its pretty text plus one byte. Each
  // x added to the note adds one byte, so with bytes = rest + 3 the note is "xxx". bytes must be
  // at least rest.
  const std::size_t rest = model::write_manifest(manifest, json::Style::pretty)->size() + 1;
  manifest.notes.front().assign(bytes - rest, 'x');
  return manifest;
}

// A save that adds records stops at the bound unless the file does not
// grow; one that moves or removes them goes on up to what is still read.
// A refused save leaves the file as it was.
TEST(ManifestStore, SavesKeepTheBoundOfWhatTheyDo) {
  constexpr std::uintmax_t full = most_manifest_bytes;
  // full is the bound that adding saves keep, and most is the larger size up to which a file is
  // still read. The full + 100 cases load successfully, so most exceeds full.
  constexpr std::uintmax_t most = most_readable_manifest_bytes;
  struct Case {
    const char* name;
    std::uintmax_t before;  // 0: no file
    std::uintmax_t after;
    RecordChange change;
    bool saved;
  };
  const Case cases[] = {
      {"a new file at the bound", 0, full, RecordChange::adds, true},
      {"a new file past it", 0, full + 1, RecordChange::adds, false},
      {"adding past the bound", full, full + 1, RecordChange::adds, false},
      {"adding to a full file", full + 100, full + 101, RecordChange::adds, false},
      {"a full file saved unchanged", full + 100, full + 100, RecordChange::adds, true},
      {"a full file made shorter", full + 100, full + 50, RecordChange::adds, true},
      {"moving up to what is read", full, most, RecordChange::moves_or_removes, true},
      {"moving past it", full, most + 1, RecordChange::moves_or_removes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Root root;
    std::optional<std::string> revision;
    // The starting file is written as moves_or_removes, so that sizes past full can be set up. Its
    // revision lets the save under test replace it.
    if (c.before != 0) {
      ASSERT_THAT(
          save_manifest(root.context, manifest_of_bytes(c.before), std::nullopt, RecordChange::moves_or_removes),
          Succeeds());
      revision = text::content_revision(read_bytes(root.manifest()));
    }
    const std::string before = c.before != 0 ? read_bytes(root.manifest()) : "";
    const auto saved = save_manifest(root.context, manifest_of_bytes(c.after), revision, c.change);
    if (!c.saved) {
      EXPECT_THAT(saved, FailsWith(std::string(manifest_full)));
      // The "none" marker compares absence with absence when a case began without a file.
      EXPECT_EQ(fs::exists(root.manifest()) ? read_bytes(root.manifest()) : "none", c.before != 0 ? before : "none");
      continue;
    }
    EXPECT_THAT(saved, Succeeds());
    EXPECT_EQ(fs::file_size(root.manifest()), c.after);
    EXPECT_THAT(load_manifest(root.context), Succeeds());
    // manifest_is_full is expected true exactly when the saved file exceeds full. The full + 50
    // file is therefore still full, even though it shrank.
    EXPECT_EQ(manifest_is_full(root.context), c.after > full);
  }
}

TEST(ManifestStore, FailedSavesLeaveTheFileAlone) {
  Root root;
  root.write_manifest("{}");
  auto materials = load_manifest(root.context);
  ASSERT_THAT(materials, Succeeds());
  materials->manifest.notes.push_back("new");

  model::Manifest not_utf8 = materials->manifest;
  // A tag key that is not UTF-8 fails when the manifest is serialised, with json's
  // invalid_text_error.
  not_utf8.tags["\xFF"] = {};
  EXPECT_THAT(save_manifest(root.context, not_utf8, materials->revision, RecordChange::adds),
              FailsWith(std::string(json::invalid_text_error)));
  {
    ScopedFailure failing_rename(platform::Operation::rename, 1, EIO);
    // With the rename failing, the written temporary file never reaches its place. The check of
    // the folder below shows that none is left behind.
    EXPECT_THAT(save_manifest(root.context, materials->manifest, materials->revision, RecordChange::adds),
                FailsStartingWith(std::string(files::persist_failed_prefix)));
  }
  ASSERT_EQ(::chmod(root.manifest().c_str(), 0444), 0);
  // Mode bits alone mark the file read-only, and the save refuses with READ_ONLY.
  EXPECT_THAT(save_manifest(root.context, materials->manifest, materials->revision, RecordChange::adds),
              FailsWith("READ_ONLY"));
  EXPECT_EQ(read_bytes(root.manifest()), "{}");
  EXPECT_EQ(testing::folder_names(root.manifest().parent_path()), std::vector<std::string>{"manifest.json"});
}

TEST(ManifestStore, AnUnusableDatabaseLeavesTheSaveSuccessful) {
  Root root;
  // A link at the index folder could lead the database anywhere.
  fs::create_directories(root.folder / "elsewhere");
  fs::create_directory_symlink(root.folder / "elsewhere", root.context.index);
  model::Manifest manifest;
  manifest.order[""] = {"a"};
  // The sync alone fails with INVALID_PATH, yet a save in the same state succeeds and the file
  // keeps the order.
  EXPECT_THAT(sync_directory_order(root.context.index, manifest), FailsWith("INVALID_PATH"));
  ASSERT_THAT(save_manifest(root.context, manifest, std::nullopt, RecordChange::adds), Succeeds());
  EXPECT_EQ(loaded(root.context).order, manifest.order);

  // An index folder that cannot be made fails with the system's text.
  Root blocked;
  write_bytes(blocked.folder / ".penwick", "");
  EXPECT_THAT(sync_directory_order(blocked.context.index, manifest), FailsWith(errors::io_error_text(EEXIST)));
}

TEST(ManifestStore, AFailedSyncKeepsTheRowsItHad) {
  Root root;
  fs::create_directories(root.context.index);
  {
    auto connection = database::Connection::open(root.database());
    ASSERT_THAT(connection, Succeeds());
    // The old table has a NOT NULL fourth column and one row that the failed sync must not lose.
    ASSERT_THAT(connection->execute("CREATE TABLE directory_order(parent TEXT, name TEXT, position INTEGER, "
                                    "extra INTEGER NOT NULL, PRIMARY KEY(parent,name));"
                                    "INSERT INTO directory_order VALUES('old','kept',0,1);"),
                Succeeds());
  }
  model::Manifest manifest;
  manifest.order[""] = {"a"};
  // The old table has a fourth column, so the three-value insert fails after
  // the table was emptied.
  EXPECT_THAT(sync_directory_order(root.context.index, manifest),
              FailsWith("table directory_order has 4 columns but 3 values were supplied"));
  // The emptied table comes back whole, so the failed rewrite was undone rather than left half
  // done.
  EXPECT_EQ(order_rows(root.database()), (std::vector<OrderRow>{{"old", "kept", 0}}));
}

// Another process writing the table at the same moment is waited for, not
// taken for a failure that leaves the table behind the manifest.
TEST(ManifestStore, ASyncWaitsForAnotherConnectionsWrite) {
  Root root;
  model::Manifest manifest;
  manifest.order[""] = {"a.md"};
  ASSERT_THAT(sync_directory_order(root.context.index, manifest), Succeeds());
  auto other = database::Connection::open(root.database());
  ASSERT_THAT(other, Succeeds());
  // Its commit waits, as the program's own connections do, for the moment the
  // waiting side looks at the file.
  ASSERT_THAT(other->set_busy_timeout(std::chrono::seconds(5)), Succeeds());
  // BEGIN IMMEDIATE takes the write lock at once. The lock is held, with the table emptied, until
  // the thread commits 300 ms later.
  ASSERT_THAT(other->execute("BEGIN IMMEDIATE; DELETE FROM directory_order;"), Succeeds());
  std::thread committer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_THAT(other->execute("COMMIT"), Succeeds());
  });
  manifest.order[""] = {"b.md"};
  // This sync starts while the lock is held. It must wait for the commit and then write b.md, not
  // fail.
  EXPECT_THAT(sync_directory_order(root.context.index, manifest), Succeeds());
  committer.join();
  EXPECT_EQ(order_rows(root.database()), (std::vector<OrderRow>{{"", "b.md", 0}}));
}

// SQLite's count of the write transactions the file has seen (its header's
// bytes 24 to 27).
std::uint32_t change_counter(const fs::path& database_file) {
  const std::string header = read_bytes(database_file).substr(24, 4);
  std::uint32_t counter = 0;
  // The bytes are read big-endian, so 00 00 01 02 gives 0x102, which is 258.
  for (const char byte : header) counter = counter << 8 | static_cast<unsigned char>(byte);
  return counter;
}

TEST(ManifestStore, ASyncWritesOnlyATableThatDiffers) {
  Root root;
  model::Manifest manifest;
  // b.md is listed twice, and only its first index, 0, becomes a row. "a" keeps its own index, 1.
  manifest.order[""] = {"b.md", "a", "b.md"};
  manifest.order["a"] = {"c.md"};
  const std::vector<OrderRow> rows{{"", "b.md", 0}, {"", "a", 1}, {"a", "c.md", 0}};
  ASSERT_THAT(sync_directory_order(root.context.index, manifest), Succeeds());
  const std::uint32_t synced = change_counter(root.database());
  ASSERT_THAT(sync_directory_order(root.context.index, manifest), Succeeds());
  // A second sync of the same manifest finds an equal table and commits nothing, so the counter
  // does not move.
  EXPECT_EQ(change_counter(root.database()), synced);
  EXPECT_EQ(order_rows(root.database()), rows);

  struct Case {
    const char* name;
    const char* change;
  };
  const Case cases[] = {
      {"a row missing", "DELETE FROM directory_order WHERE name='c.md'"},
      {"a row more", "INSERT INTO directory_order VALUES('a','d.md',1)"},
      {"another position", "UPDATE directory_order SET position=2 WHERE name='a'"},
      // Read as an integer, this text would pass for position 0.
      {"a position as text", "UPDATE directory_order SET position='0x' WHERE name='b.md'"},
      {"a name as a number", "UPDATE directory_order SET parent=0 WHERE parent='a'"},
  };
  for (const Case& change : cases) {
    SCOPED_TRACE(change.name);
    {
      auto connection = database::Connection::open(root.database());
      ASSERT_THAT(connection, Succeeds());
      // Each change is made through another connection, and the next sync must see it as a
      // difference.
      ASSERT_THAT(connection->execute(change.change), Succeeds());
    }
    const std::uint32_t changed = change_counter(root.database());
    ASSERT_THAT(sync_directory_order(root.context.index, manifest), Succeeds());
    // A changed counter shows that the sync wrote, and the rows show that it wrote back what the
    // manifest says.
    EXPECT_NE(change_counter(root.database()), changed);
    EXPECT_EQ(order_rows(root.database()), rows);
  }

  // The same rows in a table of another shape are not ours to keep: the
  // rewrite is tried, and fails as it would anyway.
  {
    auto connection = database::Connection::open(root.database());
    ASSERT_THAT(connection, Succeeds());
    // An added column leaves every row as it was, yet the sync must treat the table as different
    // and try the rewrite.
    ASSERT_THAT(connection->execute("ALTER TABLE directory_order ADD COLUMN extra INTEGER"), Succeeds());
  }
  EXPECT_THAT(sync_directory_order(root.context.index, manifest),
              FailsWith("table directory_order has 4 columns but 3 values were supplied"));
}

}  // namespace
}  // namespace penwick::outline_store
