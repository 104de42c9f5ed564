/*
 * Tests split_manuscript, which cuts a UTF-8 manuscript at a plan's editor positions into numbered
 * files inside numbered volume folders, all under a new result folder in the destination.
 * split_offsets maps editor positions to byte offsets, and split_entry does the same split for
 * workspace items. The fixture writes the manuscript, creates the destination and keeps the
 * content revision each split must match. The tests check the result's naming, that the plan and
 * then the manuscript are checked before anything is written, and that a failure at any step
 * leaves the folder as it was.
 */
#include "entries/split.hpp"

#include <cerrno>

#include "errors/codes.hpp"
#include "errors/errors.hpp"
#include "files/files.hpp"
#include "library/names.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"
#include "two_roots.hpp"

namespace penwick::entries {
namespace {

using platform::Operation;
using testing::FailsStartingWith;
using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// Editor positions (after the mark; "\r\n" and a lone "\r" one unit each;
// the emoji two): 序言 0-1, break 2, 第一卷 3-5, break 6, 第一章 7-9, blank 10,
// emoji 11-12, "\r" 13, 正文 14-15, "\n" 16, 第二章 17-19, break 20, 尾 21;
// the length is 22.
const std::string manuscript_bytes =
    "\xEF\xBB\xBF"
    "序言\r\n"
    "第一卷\r\n第一章 \xF0\x9F\x98\x80\r"
    "正文\n"
    "第二章\r\n尾";

// Judging by the files produced, an empty volume title gives the "卷前" folder and an empty title
// gives "无题". Group numbers take at least three digits, so 1000 keeps four, and characters such as
// "/" and "?" turn "a/b?" into "a b". File numbers count across the whole plan.
const std::vector<model::Part> four_parts = {
    {0, "序", "", 0},
    {3, "第一章", "第一卷", 1},
    // The same group under another volume title gets a folder of its own,
    // and the same title a number of its own.
    {14, "第一章", "第一卷 续", 1},
    {17, "", "a/b?", 1000},
};

class Split : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path manuscript = folder / "书稿.md";
  fs::path destination = folder / "out";
  // This is the revision the manuscript is expected to have. A split whose revision differs fails
  // with files::conflict.
  std::string revision = text::content_revision(manuscript_bytes);

  void SetUp() override {
    testing::write_bytes(manuscript, manuscript_bytes);
    fs::create_directories(destination);
  }

  std::expected<fs::path, std::string> split(const std::vector<model::Part>& plan) {
    return split_manuscript(manuscript, revision, plan, destination);
  }
};

// Each part runs from its offset to the next part's offset. The first file keeps the mark even
// though position 0 counts from after it.
TEST_F(Split, CutsTheStoredBytesAtThePlansPositionsIntoNumberedFilesOfVolumeFolders) {
  auto result = split(four_parts);
  ASSERT_THAT(result, Succeeds());
  EXPECT_EQ(*result, destination / "书稿-分章");
  EXPECT_EQ(snapshot(*result), (Snapshot{
                                   {"000 卷前", "/"},
                                   {"000 卷前/0001 序.md", "\xEF\xBB\xBF序言\r\n"},
                                   {"001 第一卷", "/"},
                                   {"001 第一卷/0002 第一章.md", "第一卷\r\n第一章 \xF0\x9F\x98\x80\r"},
                                   {"001 第一卷 续", "/"},
                                   {"001 第一卷 续/0003 第一章.md", "正文\n"},
                                   {"1000 a b", "/"},
                                   {"1000 a b/0004 无题.md", "第二章\r\n尾"},
                               }));
  // Only the result appeared, and the manuscript is as it was.
  EXPECT_EQ(testing::folder_names(destination), std::vector<std::string>{"书稿-分章"});
  EXPECT_EQ(testing::read_bytes(manuscript), manuscript_bytes);
}

// Position 22 equals the length, so the second part starts at the end and its file is empty, while
// the first holds every byte.
TEST_F(Split, OnePartIsACopyOfTheWholeManuscriptAndAPartAtTheEndIsEmpty) {
  auto whole = split({{0, "全文", "卷", 7}});
  ASSERT_THAT(whole, Succeeds());
  EXPECT_EQ(snapshot(*whole), (Snapshot{{"007 卷", "/"}, {"007 卷/0001 全文.md", manuscript_bytes}}));

  auto with_empty_last = split({{0, "a", "", 0}, {22, "b", "", 0}});
  ASSERT_THAT(with_empty_last, Succeeds());
  EXPECT_EQ(testing::read_bytes(*with_empty_last / "000 卷前/0001 a.md"), manuscript_bytes);
  EXPECT_EQ(testing::read_bytes(*with_empty_last / "000 卷前/0002 b.md"), "");
}

// The cuts fall next to the emoji, the lone "\r" and the "\n". The fourth part, from 13 to 14, is
// just "\r". Joining the files shows that no byte is lost or doubled at a cut.
TEST_F(Split, PartsJoinedInPlanOrderGiveTheManuscriptBack) {
  const std::vector<model::Part> plan = {{0, "", "", 0}, {7, "", "", 0}, {11, "", "", 0}, {13, "", "", 0},
                                         {14, "", "", 0}, {16, "", "", 0}, {21, "", "", 0}};
  auto result = split(plan);
  ASSERT_THAT(result, Succeeds());
  std::string joined;
  for (const auto& [rel, bytes] : snapshot(*result / "000 卷前")) joined += bytes;  // names sort in plan order
  EXPECT_EQ(joined, manuscript_bytes);
  EXPECT_EQ(testing::read_bytes(*result / "000 卷前/0004 无题.md"), "\r");
}

// The first split took the plain name and a file holds " 2", so the second split gets " 3". A
// dangling symlink at " 4" pushes the third to " 5".
TEST_F(Split, ATakenResultNameGetsTheNextNumber) {
  ASSERT_THAT(split({{0, "x", "", 0}}), Succeeds());
  testing::write_bytes(destination / "书稿-分章 2", "taken");
  auto third = split({{0, "x", "", 0}});
  ASSERT_THAT(third, Succeeds());
  EXPECT_EQ(*third, destination / "书稿-分章 3");
  // A dangling link holds a name as well.
  fs::create_symlink(folder / "nowhere", destination / "书稿-分章 4");
  auto fifth = split({{0, "x", "", 0}});
  ASSERT_THAT(fifth, Succeeds());
  EXPECT_EQ(*fifth, destination / "书稿-分章 5");
  EXPECT_EQ(testing::read_bytes(destination / "书稿-分章 2"), "taken");
}

// ':' and '*' become spaces and only the last extension is dropped, so "卷.二" keeps its inner dot.
// A stem that cannot be used falls back to the fixed word.
TEST_F(Split, TheBaseNameIsTheManuscriptsSafeStemOrAFixedWord) {
  const struct {
    std::string_view file;
    std::string_view result;
  } cases[] = {
      {"a:b*c.txt", "a b c-分章"},
      {"卷.二.md", "卷.二-分章"},
      {"\xFF\xFE.md", "作品-分章"},
  };
  for (const auto& [file, result] : cases) {
    SCOPED_TRACE(file);
    const fs::path path = folder / file;
    testing::write_bytes(path, "text");
    auto split = split_manuscript(path, text::content_revision("text"), {{{0, "t", "", 0}}}, destination);
    ASSERT_THAT(split, Succeeds());
    EXPECT_EQ(*split, destination / result);
  }
}

// An empty plan, a first position other than 0, and equal or decreasing positions are stale. 23
// lies past the length of 22. In the last case, 12 is the emoji's second unit and is refused
// before 30 is reached.
TEST_F(Split, APlanThatDoesNotFitTheTextIsRefusedBeforeAnythingIsWritten) {
  const struct {
    std::vector<model::Part> plan;
    std::string_view error;
  } cases[] = {
      {{}, stale_split_plan},
      {{{1, "a", "", 0}}, stale_split_plan},
      {{{0, "a", "", 0}, {0, "b", "", 0}}, stale_split_plan},
      {{{0, "a", "", 0}, {9, "b", "", 0}, {5, "c", "", 0}}, stale_split_plan},
      {{{0, "a", "", 0}, {23, "b", "", 0}}, position_past_end},
      {{{0, "a", "", 0}, {12, "b", "", 0}, {30, "c", "", 0}}, position_inside_character},
  };
  const Snapshot before = snapshot(folder.path());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& [plan, error] = cases[i];
    SCOPED_TRACE(i);
    EXPECT_THAT(split(plan), FailsWith(std::string(error)));
    EXPECT_EQ(snapshot(folder.path()), before);
  }
}

// A stale plan is reported even for a missing file. The last case passes the revision of its own
// bytes, so only the encoding can be at fault.
TEST_F(Split, TheManuscriptIsCheckedAfterThePlanAndBeforeAnythingIsWritten) {
  const std::vector<model::Part> stale = {{0, "a", "", 0}, {0, "b", "", 0}};
  const std::vector<model::Part> valid = {{0, "a", "", 0}};
  // The plan is checked first: nothing is read for a stale one.
  EXPECT_THAT(split_manuscript(folder / "missing.md", revision, stale, destination), FailsWith(stale_split_plan));

  EXPECT_THAT(split_manuscript(manuscript, text::content_revision("older"), valid, destination),
              FailsWith(files::conflict));
  EXPECT_THAT(split_manuscript(destination, revision, valid, destination), FailsWith(files::not_plain_file));
  testing::write_bytes(folder / "latin1.md", "caf\xE9");
  EXPECT_THAT(split_manuscript(folder / "latin1.md", text::content_revision("caf\xE9"), valid, destination),
              FailsWith(files::not_utf8));
  EXPECT_TRUE(testing::folder_names(destination).empty());
}

TEST_F(Split, AFailureWhileBuildingLeavesTheManuscriptAndTheDestinationAsTheyWere) {
  const std::string io_error = errors::io_error_text(EIO);
  const struct {
    Operation operation;
    int nth_call;
    std::string error_start;
  } cases[] = {
      {Operation::create_folder, 1, io_error},  // the staging folder itself
      {Operation::create_folder, 2, io_error},  // the first volume folder
      {Operation::create_folder, 4, io_error},  // a later volume folder
      {Operation::write, 3, io_error},
      // Moving a part's file into place.
      {Operation::rename, 2, std::string(files::name_taken_prefix) + io_error},
      // Reading the manuscript again once every part is written.
      {Operation::read, 2, io_error},
      // Four parts went into place; the fifth rename places the result.
      {Operation::rename, 5, io_error},
  };
  // One snapshot covers every case, because each ScopedFailure ends before its check, and the
  // check also proves the staging folder was removed.
  const Snapshot before = snapshot(folder.path());
  for (const auto& [operation, nth_call, error_start] : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(operation) << " #" << nth_call);
    {
      ScopedFailure failure(operation, nth_call, EIO);
      EXPECT_THAT(split(four_parts), FailsStartingWith(error_start));
    }
    EXPECT_EQ(snapshot(folder.path()), before);
  }
  // The same split goes through once nothing fails.
  EXPECT_THAT(split(four_parts), Succeeds());
}

// Bytes: mark 0-2, "a" 3, "\r\n" 4-5, "b" 6, "\r" 7, "c" 8, emoji 9-12, "d" 13, "\n" 14, length
// 15. Position 2 ("b") maps to 6 and 9 (the end) to 15. The repeated 0 is accepted here, although
// split_manuscript refuses it as stale.
TEST(SplitOffsets, MapEditorPositionsToStoredBytes) {
  const std::string bytes = "\xEF\xBB\xBF" "a\r\nb\rc\xF0\x9F\x98\x80" "d\n";
  const std::size_t positions[] = {0, 0, 2, 3, 4, 5, 7, 8, 9};
  EXPECT_EQ(split_offsets(bytes, positions), (std::vector<std::size_t>{3, 3, 6, 7, 8, 9, 13, 14, 15}));

  const std::size_t decreasing[] = {4, 2};
  // On its own, split_offsets reports a decrease as position_inside_character, whereas
  // split_manuscript refuses {0, 9, 5} as stale.
  EXPECT_THAT(split_offsets(bytes, decreasing), FailsWith(position_inside_character));
  const std::size_t inside_emoji[] = {6};
  EXPECT_THAT(split_offsets(bytes, inside_emoji), FailsWith(position_inside_character));
  const std::size_t past_end[] = {2, 10};
  EXPECT_THAT(split_offsets(bytes, past_end), FailsWith(position_past_end));
}

// "Book-分章" is already taken, so the result is " 2". Position 6 follows "# One\n", so the second
// file holds "# Two\n".
TEST(SplitEntry, SelectsTheNewFolderBesideTheOnesAlreadyThere) {
  testing::TempFolder folder;
  TwoRoots roots(folder.path());
  roots.write("managed", "volumes/Book.md", "# One\n# Two\n");
  roots.make_folder("managed", "volumes/Book-分章");
  const model::Item book{"managed", "volumes/Book.md"};
  const model::Item volumes{"managed", "volumes"};
  const std::string revision = text::content_revision("# One\n# Two\n");
  const std::vector<model::Part> parts{{0, "One", "", 0}, {6, "Two", "", 0}};

  auto selection = split_entry(roots.workspace, book, revision, parts, volumes);
  ASSERT_THAT(selection, Succeeds());
  EXPECT_EQ(*selection, (model::Item{"managed", "volumes/Book-分章 2"}));
  EXPECT_EQ(testing::read_bytes(roots.library / "volumes/Book-分章 2/000 卷前/0002 Two.md"), "# Two\n");

  // A destination that climbs out of the root is invalid_path, and a missing manuscript reports
  // the system's error text.
  EXPECT_THAT(split_entry(roots.workspace, book, revision, parts, {"managed", "../x"}),
              FailsWith(errors::invalid_path));
  EXPECT_THAT(split_entry(roots.workspace, {"managed", "volumes/Gone.md"}, revision, parts, volumes),
              FailsStartingWith("No such file or directory"));
}

}  // namespace
}  // namespace penwick::entries
