/*
 * Checks apply_edits, which takes an offset map, the document's bytes and edits given in editor
 * positions, and returns new bytes with a new map. Most cases go through `edited`, which also
 * requires the returned map to equal one built from the new bytes. The cases cover writing an
 * inserted "\n" in the document's line-break style, keeping a lone CR from pairing with a
 * following LF, refusing bad positions and edit orders, and shifting the checkpoints of a long
 * document after one edit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/errors.hpp"
#include "map_checks.hpp"
#include "offsets/offsets.hpp"
#include "samples.hpp"
#include "support/test_support.hpp"
#include "text/lines.hpp"

namespace penwick::offsets {
namespace {

using penwick::testing::FailsWith;

using samples::bom;
using samples::emoji;

// The new bytes; the new map must be the one built from them from scratch
// (these documents are short enough to hold only the first checkpoint).
std::expected<std::string, std::string> edited(std::string_view bytes, const std::vector<TextEdit>& edits) {
  const auto map = offset_map(bytes);
  EXPECT_TRUE(map.has_value());
  // Every edit names positions in the original text, not in the text left by earlier edits.
  auto result = apply_edits(*map, bytes, edits);
  if (!result) return std::unexpected(result.error());
  EXPECT_EQ(result->map, offset_map(result->bytes));
  return std::move(result->bytes);
}

struct EditCase {
  std::string_view name;
  std::string bytes;
  std::vector<TextEdit> edits;
  std::string expected;
};

TEST(ApplyEdits, WritesLineBreaksInTheDocumentsOwnStyleAndKeepsTheRest) {
  // In "a\r\nb" the positions are a 0, "\r\n" 1, b 2 and end 3, so {1, 2, ""} removes both bytes
  // of the pair. In "第一\r\n第二", {1, 4} covers 一, the break and the second 第.
  const EditCase cases[] = {
      {"a mark stays before an insertion at 0", bom + "b", {{0, 0, "a"}}, bom + "ab"},
      {"CRLF document", "a\r\nb", {{3, 3, "x\ny"}}, "a\r\nbx\r\ny"},
      {"deleting a CRLF line break", "a\r\nb", {{1, 2, ""}}, "ab"},
      {"CR document", "a\rb", {{3, 3, "\n"}}, "a\rb\r"},
      {"no line break", "ab", {{1, 1, "\n"}}, "a\nb"},
      {"empty document", "", {{0, 0, "\n"}}, "\n"},
      {"first line break decides", "a\nb\r\nc", {{5, 5, "\n"}}, "a\nb\r\nc\n"},
      {"a literal CR in the text is kept", "a\nb", {{3, 3, "\rc"}}, "a\nb\rc"},
      {"replacing across a line break", "第一\r\n第二", {{1, 4, "甲\n乙"}}, "第甲\r\n乙二"},
      {"second edit starts at the first one's end", "abcd", {{1, 2, "X"}, {2, 3, "Y"}, {3, 3, "Z"}}, "aXYZd"},
      {"a whole emoji replaced", "a" + emoji + "b", {{1, 3, "字"}}, "a字b"},
      {"a second mark is one position", bom + bom + "x", {{1, 1, "y"}}, bom + bom + "yx"},
      {"insertion at the end", "ab", {{2, 2, "c"}}, "abc"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(edited(c.bytes, c.edits), c.expected);
  }
}

// A lone "\r" that ends up right before a "\n" would read back as one line
// break: the editor's next positions would all be one off.
TEST(ApplyEdits, NeverLeavesALoneCarriageReturnBeforeALineFeed) {
  struct Case {
    std::string_view name;
    std::string bytes;
    std::vector<TextEdit> edits;
    std::string expected;
    std::string editor_text;
  };
  // Each expected result puts an "\n" after the CR that would meet an LF, so the CR and LF read as
  // one break and the old LF stays a break of its own. For example, "a\rb\nc" with "\n" at
  // position 3 gives "a\rb\r\n\nc", two breaks, as in "a\nb\n\nc".
  const Case cases[] = {
      {"CR line end inserted before a stored LF", "a\rb\nc", {{3, 3, "\n"}}, "a\rb\r\n\nc", "a\nb\n\nc"},
      {"LF inserted after a stored lone CR", "a\nb\rc", {{4, 4, "\n"}}, "a\nb\r\n\nc", "a\nb\n\nc"},
      {"deletion between a lone CR and an LF", "y\rz\nw", {{2, 3, ""}}, "y\r\n\nw", "y\n\nw"},
      {"text ending in CR before a stored LF", "a\nb", {{1, 1, "x\r"}}, "ax\r\n\nb", "ax\n\nb"},
      {"two edits meeting between CR and LF", "a\rb\nc", {{2, 2, "\n"}, {2, 3, ""}}, "a\r\r\n\nc", "a\n\n\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = edited(c.bytes, c.edits);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, c.expected);
    EXPECT_EQ(text::normalize_newlines(*bytes), c.editor_text);
    // Every character here is ASCII, so the editor text's byte count is also its UTF-16 length.
    EXPECT_EQ(offset_map(*bytes)->position_length, c.editor_text.size());
  }
}

TEST(ApplyEdits, RefusesPositionsOutsideTheTextAndEditsOutOfOrder) {
  // Positions: a 0, emoji 1-2, b 3, "\r\n" 4, c 5, end 6.
  const std::string bytes = "a" + emoji + "b\r\nc";
  // Position 2 lies between the emoji's two units. The last case shows that a valid first edit
  // still fails the call when a later edit is bad.
  const std::pair<std::string_view, std::vector<TextEdit>> cases[] = {
      {"start inside the emoji", {{2, 2, "x"}}},
      {"end inside the emoji", {{0, 2, ""}}},
      {"start past the end", {{7, 7, "x"}}},
      {"end past the end", {{5, 7, ""}}},
      {"end below start", {{3, 1, ""}}},
      {"overlapping edits", {{0, 3, ""}, {2, 4, ""}}},
      {"descending edits", {{5, 5, "x"}, {1, 1, "y"}}},
      {"a good edit before a bad one", {{0, 1, "z"}, {9, 9, ""}}},
  };
  for (const auto& [name, edits] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THAT(edited(bytes, edits), FailsWith(bad_offset));
  }
}

TEST(ApplyEdits, RefusesEditTextThatIsNotUtf8) {
  // The error names the document byte where the edit text would start: position 1 is byte 1 in
  // "abc" and byte 4 after a 3-byte mark.
  EXPECT_THAT(edited("abc", {{1, 1, "\xFF"}}), FailsWith(errors::utf8_error_text({1, 1})));
  EXPECT_THAT(edited(bom + "abc", {{1, 2, "\xE5"}}), FailsWith(errors::utf8_error_text({4, 1})));
}

std::string long_document() {
  std::string bytes = bom;
  for (int line = 0; bytes.size() < 300'000; ++line) bytes += "第" + std::to_string(line) + "行字字" + emoji + "\r\n";
  return bytes;
}

TEST(ApplyEdits, WithoutEditsGivesBackTheSameBytesAndMap) {
  const std::string bytes = long_document();
  const auto map = offset_map(bytes);
  const auto result = apply_edits(*map, bytes, std::vector<TextEdit>{});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->bytes, bytes);
  EXPECT_EQ(result->map, *map);
}

TEST(ApplyEdits, EditNearTheStartShiftsEveryLaterCheckpoint) {
  const std::string bytes = long_document();
  const auto map = offset_map(bytes);
  // The first line takes positions 0 to 7 (第, 0, 行, 字, 字, the emoji's two units, CRLF). Positions
  // 10 to 12 therefore cover the second line's 行 and 字, and the "\n" is written as "\r\n".
  const auto result = apply_edits(*map, bytes, std::vector<TextEdit>{{10, 12, "新增\n"}});
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(agrees_with_fresh_map(result->map, result->bytes));
  // Two characters of 3 bytes replaced by "新增\r\n": 8 bytes, 3 positions.
  const std::size_t later = map->checkpoints.size() - 1;
  ASSERT_GE(result->map.checkpoints.size(), later);
  const auto tail = result->map.checkpoints.end() - static_cast<std::ptrdiff_t>(later);
  for (std::size_t i = 0; i < later; ++i) {
    const Place& old = map->checkpoints[i + 1];
    EXPECT_EQ(tail[static_cast<std::ptrdiff_t>(i)], (Place{old.byte + 2, old.position + 1})) << i;
  }
}

// apply_edits also accepts records of a local type whose text is an owned std::string.
TEST(ApplyEdits, TakesRecordsThatOwnTheirText) {
  struct OwnedEdit {
    std::size_t from;
    std::size_t to;
    std::string text;
  };
  const std::vector<OwnedEdit> edits{{0, 1, "X"}, {2, 2, "\n"}};
  const std::string bytes = "ab\r\n";
  // Position 2 is the start of the CRLF (a 0, b 1), so the break is inserted before it, written as
  // "\r\n".
  const auto result = apply_edits(*offset_map(bytes), bytes, edits);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->bytes, "Xb\r\n\r\n");
}

}  // namespace
}  // namespace penwick::offsets
