/*
 * Checks the line helpers: normalize_newlines drops byte-order marks at the very start and turns
 * CR and CRLF into LF, and line_records turns text into trimmed non-blank lines, each with its
 * UTF-16 position and a title cut to 42 characters.
 */
#include "text/lines.hpp"

#include <gtest/gtest.h>

namespace penwick::text {
namespace {

TEST(NormalizeNewlines, RemovesLeadingMarksAndUnifiesLineEnds) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "a\r\r\nb\rc", "a\n\nb\nc"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"x\xEF\xBB\xBFy\n", "x\xEF\xBB\xBFy\n"},
      {"\r", "\n"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(normalize_newlines(input), expected);
}

TEST(LineRecords, TrimsSkipsBlankLinesAndCountsUtf16Positions) {
  const std::string_view text = "第一章\n\n  正文开始\n";
  // A record's position is where its line starts, before trimming: 第一章 is 3 units, and two line
  // ends put the next line at 5.
  EXPECT_EQ(line_records(text, 0, 100), (std::vector<LineRecord>{{0, "第一章"}, {5, "正文开始"}}));
  EXPECT_EQ(line_records(text, 1, 100), (std::vector<LineRecord>{{5, "正文开始"}}));
  // Narrowing the second or third argument leaves out the record on that side.
  EXPECT_EQ(line_records(text, 0, 5), (std::vector<LineRecord>{{0, "第一章"}}));
  // The emoji takes two UTF-16 units, so after the line end "b" starts at 3.
  EXPECT_EQ(line_records("\xF0\x9F\x98\x80\nb", 0, 10), (std::vector<LineRecord>{{0, "\xF0\x9F\x98\x80"}, {3, "b"}}));
  // The ideographic spaces are trimmed but still counted: 1 + 2 + 1 units, plus the line end, puts
  // "last" at 5.
  EXPECT_EQ(line_records("\u3000全角\u3000\nlast", 0, 10), (std::vector<LineRecord>{{0, "全角"}, {5, "last"}}));
}

TEST(LineRecords, TitleKeeps42CharactersThenAddsEllipsis) {
  std::string exactly_42;
  for (int i = 0; i < 42; ++i) exactly_42 += "字";
  EXPECT_EQ(line_records(exactly_42, 0, 100).at(0).title, exactly_42);
  // With 43 characters the first 42 are kept and an ellipsis is added.
  EXPECT_EQ(line_records(exactly_42 + "多", 0, 100).at(0).title, exactly_42 + "…");
}

}  // namespace
}  // namespace penwick::text
