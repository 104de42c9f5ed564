/*
 * Tests saving and loading diagram changes under ".novel/maps" in a temporary root, with each
 * diagram key mapped to a file named by the key's content revision. Each save names the revision
 * the caller last loaded, or none for a new file, and fails with a conflict when the file on disk
 * does not match. The tests cover empty and too-long keys, a size bound, malformed files, links
 * along the path and entries that are not files or folders. Every refusal is checked to leave the
 * disk as it was.
 */
#include "diagrams/diagram_files.hpp"

#include <sys/stat.h>

#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::diagrams {
namespace {

using testing::FailsWith;
using testing::Succeeds;

// Every field of the changes is set, so a round trip checks all of them.
const model::Changes adjusted{.labels = {{"n2", "第二章"}, {"n1", "序"}},
                              .parents = {{"n3", "n1"}},
                              .order = {{"root", {"n2", "n1"}}},
                              .added = {{"a1", "新节点"}},
                              .hidden = {"n4"}};

class DiagramFiles : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  // Members initialise in declaration order, so `folder` exists before `root` and `maps` are built
  // from it.
  fs::path root = folder.path();
  fs::path maps = root / ".novel" / "maps";

  // The file name comes from a hash of the key, not the key itself, so any key yields a plain file
  // name.
  fs::path file_of(std::string_view key) const { return maps / (text::content_revision(key) + ".json"); }
};

TEST_F(DiagramFiles, AFirstSaveCreatesTheFileWhoseHashIsTheRevisionThatLoadsAnswer) {
  // A diagram never saved loads as the empty state, and loading it creates no folder.
  ASSERT_EQ(read_diagram(root, "book"), model::DiagramState{});
  EXPECT_FALSE(fs::exists(root / ".novel"));

  auto revision = write_diagram(root, "book", std::nullopt, adjusted);
  ASSERT_THAT(revision, Succeeds());
  // The revision handed back is the hash of the file's bytes, so it matches what a later load
  // answers.
  EXPECT_EQ(*revision, testing::b3sum_of(file_of("book")));
  EXPECT_EQ(testing::read_bytes(file_of("book")), model::write_diagram("book", adjusted));
  EXPECT_EQ(read_diagram(root, "book"), (model::DiagramState{*revision, adjusted}));

  // The same changes again keep the revision; new ones replace the file.
  EXPECT_EQ(write_diagram(root, "book", *revision, adjusted), revision);
  auto emptied = write_diagram(root, "book", *revision, model::Changes{});
  ASSERT_THAT(emptied, Succeeds());
  // Empty changes are still written out in full, down to an empty "hidden" list.
  EXPECT_THAT(testing::read_bytes(file_of("book")), ::testing::HasSubstr("\"hidden\": []\n"));
  EXPECT_EQ(read_diagram(root, "book"), (model::DiagramState{*emptied, {}}));
}

TEST_F(DiagramFiles, ASaveNeverOverwritesAFileItDidNotLoad) {
  auto revision = write_diagram(root, "book", std::nullopt, adjusted);
  ASSERT_THAT(revision, Succeeds());
  const std::string stored = testing::read_bytes(file_of("book"));

  // Expecting no file while one exists is a conflict, and so is a revision that no longer matches.
  EXPECT_THAT(write_diagram(root, "book", std::nullopt, {}), FailsWith("MAP_CONFLICT"));
  EXPECT_THAT(write_diagram(root, "book", text::content_revision("older"), {}), FailsWith("CONFLICT"));
  EXPECT_EQ(testing::read_bytes(file_of("book")), stored);
  // A refused save leaves the stored bytes unchanged and leaves no extra file in the folder.
  EXPECT_EQ(testing::folder_names(maps).size(), 1u);

  fs::remove(file_of("book"));
  // After the file is removed, a save that names a revision fails with the OS error instead of
  // recreating the file.
  EXPECT_THAT(write_diagram(root, "book", *revision, {}), FailsWith("No such file or directory (os error 2)"));
  EXPECT_FALSE(fs::exists(file_of("book")));
}

TEST_F(DiagramFiles, AnyKeyOfOneTo8192BytesNamesItsOwnFile) {
  // Keys that look like paths or drive names stay inside `maps`, because only their hash names the
  // file.
  const std::string keys[] = {"k", std::string(8192, 'x'), "a/../b", " 第 一 卷 ", "..", "C:\\x"};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key.substr(0, 20));
    auto revision = write_diagram(root, key, std::nullopt, {.hidden = {key}});
    ASSERT_THAT(revision, Succeeds());
    EXPECT_EQ(read_diagram(root, key), (model::DiagramState{*revision, {.hidden = {key}}}));
  }
  // Six distinct keys give six files.
  EXPECT_EQ(testing::folder_names(maps).size(), std::size(keys));
}

TEST_F(DiagramFiles, AnEmptyOrTooLongKeyIsRefusedBeforeAnythingIsWritten) {
  // A key of 0 bytes and one of 8193 bytes lie just outside the accepted range of 1 to 8192.
  for (const std::string& key : {std::string(), std::string(8193, 'x')}) {
    SCOPED_TRACE(key.size());
    EXPECT_THAT(read_diagram(root, key), FailsWith("INVALID_NAME"));
    EXPECT_THAT(write_diagram(root, key, std::nullopt, adjusted), FailsWith("INVALID_NAME"));
  }
  // The key is checked before any folder is created.
  EXPECT_FALSE(fs::exists(root / ".novel"));
}

TEST_F(DiagramFiles, AFileOfAnotherDiagramOrFormIsNotLoaded) {
  fs::create_directories(maps);
  const struct {
    std::string_view bytes;
    std::string_view error;
  } cases[] = {
      {R"({"version":1,"key":"other","changes":{}})", "MAP_FORMAT"},
      {R"({"version":2,"key":"book","changes":{}})", "MAP_FORMAT"},
      {R"({"version":1,"key":"book"})", "missing field `changes` at line 1 column 26"},
      {"not json", "expected ident at line 1 column 2"},
      {R"({"version":1,"key":"book","changes":{}} {})", "trailing characters at line 1 column 41"},
  };
  // Each case overwrites the same file, which is then loaded under the key "book".
  for (const auto& [bytes, error] : cases) {
    SCOPED_TRACE(bytes);
    testing::write_bytes(file_of("book"), bytes);
    EXPECT_THAT(read_diagram(root, "book"), FailsWith(std::string(error)));
  }
}

// A label that makes the file exactly `bytes` long.
model::Changes changes_of_file_size(std::string_view key, std::size_t bytes) {
  // A save with an empty label is measured first. The label then gets one 'x' for each missing
  // byte, so a 60-byte base and a 100-byte target give 40 of them. `bytes` must be at least the
  // base size.
  const std::size_t without_label = model::write_diagram(key, {.labels = {{"n", ""}}}).size();
  return {.labels = {{"n", std::string(bytes - without_label, 'x')}}};
}

TEST_F(DiagramFiles, AMapWithinItsBoundIsKeptAndNoneAboveItIsWrittenOrRead) {
  const model::Changes at_bound = changes_of_file_size("book", most_diagram_bytes);
  auto revision = write_diagram(root, "book", std::nullopt, at_bound);
  ASSERT_THAT(revision, Succeeds());
  EXPECT_EQ(fs::file_size(file_of("book")), most_diagram_bytes);
  EXPECT_EQ(read_diagram(root, "book"), (model::DiagramState{*revision, at_bound}));

  const model::Changes past_bound = changes_of_file_size("book", most_diagram_bytes + 1);
  // Both a save over an existing file and a save of a new file fail above the bound. The existing
  // file keeps its revision, and no file appears for the new key.
  EXPECT_THAT(write_diagram(root, "book", *revision, past_bound), FailsWith("File too large (os error 27)"));
  EXPECT_THAT(write_diagram(root, "other", std::nullopt, past_bound), FailsWith("File too large (os error 27)"));
  EXPECT_EQ(testing::b3sum_of(file_of("book")), *revision);
  EXPECT_FALSE(fs::exists(file_of("other")));

  // A file grown on disk past the bound is refused on load as well.
  fs::resize_file(file_of("book"), most_diagram_bytes + 1);
  EXPECT_THAT(read_diagram(root, "book"), FailsWith("File too large (os error 27)"));
}

TEST_F(DiagramFiles, ALinkOnTheWayToTheFileIsRefusedAndNothingIsWrittenThroughIt) {
  const fs::path elsewhere = folder / "elsewhere";
  fs::create_directories(elsewhere);
  const struct {
    std::string_view name;
    fs::path link;
  } cases[] = {
      {".novel", root / ".novel"},
      {"maps", maps},
      {"file", file_of("book")},
  };
  for (const auto& [name, link] : cases) {
    SCOPED_TRACE(name);
    // Each round starts from an empty ".novel", so only the one link under test is on the path.
    fs::remove_all(root / ".novel");
    fs::create_directories(link.parent_path());
    fs::create_symlink(elsewhere, link);
    EXPECT_THAT(read_diagram(root, "book"), FailsWith("INVALID_PATH"));
    EXPECT_THAT(write_diagram(root, "book", std::nullopt, adjusted), FailsWith("INVALID_PATH"));
    // Neither the load nor the save put anything into the link's target.
    EXPECT_TRUE(fs::is_empty(elsewhere));
  }
}

TEST_F(DiagramFiles, WhatIsNoFileOrFolderOnTheWayFailsWithItsIoText) {
  // A FIFO would block a reader that opened it.
  fs::create_directories(maps);
  ASSERT_EQ(::mkfifo(file_of("book").c_str(), 0644), 0);
  // A load refuses the FIFO without opening it. A save that expects no file meets an occupied name
  // and reports a conflict.
  EXPECT_THAT(read_diagram(root, "book"), FailsWith("Invalid argument (os error 22)"));
  EXPECT_THAT(write_diagram(root, "book", std::nullopt, adjusted), FailsWith("MAP_CONFLICT"));

  fs::remove_all(root / ".novel");
  // With ".novel" as a plain file, both calls fail with the OS's "not a directory".
  testing::write_bytes(root / ".novel", "");
  EXPECT_THAT(read_diagram(root, "book"), FailsWith("Not a directory (os error 20)"));
  EXPECT_THAT(write_diagram(root, "book", std::nullopt, adjusted), FailsWith("Not a directory (os error 20)"));
}

}  // namespace
}  // namespace penwick::diagrams
