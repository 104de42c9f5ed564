/*
 * Tests the word layout, which turns source text, style bands, a title-line flag and a page style
 * into a PreparedLayout: wrapped lines, formatting runs, page breaks and flow offsets. Line
 * breaking is checked on its own with fixed widths per cluster, and write_page is checked against
 * the exact JSON the preview reads. Each line indexes the layout's shared buffers in two ways:
 * text_begin and text_end point into the rendered text, with the marks removed, and runs_begin and
 * runs_end point into the run list. Its from field is instead a source position in UTF-16 units,
 * so the tests check both sides of that mapping.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/writer.hpp"
#include "word_layout/layout.hpp"

namespace penwick::word_layout {
namespace {

using model::Band;
using model::StyleKind;

// Sizes and heights are indexed by heading level, with level 0 as the body.
const PageMetrics default_metrics = page_metrics(model::WordStyle{});
const double body_size = default_metrics.sizes[0];
const double body_height = default_metrics.heights[0];
// Each paragraph is centred: the margin is half of what its width leaves.
const double body_margin = (default_metrics.width - (default_metrics.width - 2 * default_metrics.margin_x)) / 2;

PreparedLayout lay_out(std::string_view text, const model::Styles& styles = {}, bool title_line = false,
                       const model::WordStyle& style = {}) {
  // The flag is never raised, so layout fails only on its own errors; a failure is reported and an
  // empty layout is returned.
  const std::atomic<bool> cancelled{false};
  auto layout = layout_lines(text, style, styles, title_line, cancelled);
  EXPECT_TRUE(layout.has_value()) << layout.error();
  return layout.value_or(PreparedLayout{});
}

std::string_view line_text(const PreparedLayout& layout, const LayoutLine& line) {
  // text_begin and text_end index the rendered text, which lacks the emphasis marks, not the
  // source.
  return std::string_view(layout.text).substr(line.text_begin, line.text_end - line.text_begin);
}

// gtest's Test::Run hides the layout's Run inside test bodies.
using LineRun = word_layout::Run;

// A line's runs are the slice [runs_begin, runs_end) of the run vector shared by the whole layout.
std::vector<LineRun> line_runs(const PreparedLayout& layout, const LayoutLine& line) {
  return {layout.runs.begin() + static_cast<std::ptrdiff_t>(line.runs_begin),
          layout.runs.begin() + static_cast<std::ptrdiff_t>(line.runs_end)};
}

std::string repeated(std::string_view piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

TEST(LayoutLines, EmptyTextIsOneBodyLineOnOnePage) {
  const PreparedLayout layout = lay_out("");
  ASSERT_EQ(layout.lines.size(), 1u);
  const LayoutLine& line = layout.lines[0];
  EXPECT_EQ(line.text_begin, line.text_end);
  EXPECT_TRUE(line.first && line.last);
  EXPECT_FALSE(line.rule);
  // The first line of a page sits 64 down. flow holds each page's starting offset plus a final
  // total, so it has one entry more than there are pages.
  EXPECT_EQ(line.top, 64.0);
  EXPECT_EQ(line.row, (RowLayout{body_height, body_margin, 0.0, std::nullopt}));
  EXPECT_EQ(layout.flow, (std::vector<double>{0.0, body_height}));
  EXPECT_EQ(layout.starts, (std::vector<std::size_t>{0}));
  EXPECT_EQ(layout.page_lines, (std::vector<std::size_t>{0}));
}

TEST(LayoutLines, EmphasisBecomesRunsWithSourcePositionsPastTheMarks) {
  const PreparedLayout layout = lay_out("a **b** c\n");
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(line_text(layout, layout.lines[0]), "a b c");
  EXPECT_EQ(layout.lines[0].from, 0u);
  // Each run is {start, end, source, bold, italic, size}: "a " starts at source 0, "b" at 4 (past
  // "a **") and " c" at 7 (past "b**").
  EXPECT_EQ(line_runs(layout, layout.lines[0]), (std::vector<LineRun>{{0, 2, 0, false, false, {}}, {2, 3, 4, true, false, {}}, {3, 5, 7, false, false, {}}}));
  // The text ends with "\n", so it ends with an empty line.
  EXPECT_EQ(line_text(layout, layout.lines[1]), "");
  // Source position 10 lies just past the final newline of the 10-byte text.
  EXPECT_EQ(layout.lines[1].from, 10u);
  EXPECT_EQ(layout.lines[1].runs_begin, layout.lines[1].runs_end);
}

TEST(LayoutLines, RulesHeadingsAndLiteralLines) {
  const PreparedLayout layout = lay_out("***\n## 第一章\n```\n***\n    ## x");
  struct Expected {
    std::string_view text;
    int level;
    bool rule;
    double height;
    std::size_t from;
  };
  // from counts UTF-16 units: the three CJK characters take positions 7 to 9, so the fence starts
  // at 11. The fence line and the lines after it keep their marks as plain text.
  const Expected expected[] = {{"", 0, true, body_height, 4},
                               {"第一章", 2, false, default_metrics.heights[2], 7},
                               {"```", 0, false, body_height, 11},
                               {"***", 0, false, body_height, 15},
                               {"    ## x", 0, false, body_height, 19}};
  ASSERT_EQ(layout.lines.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(line_text(layout, layout.lines[i]), expected[i].text);
    EXPECT_EQ(layout.lines[i].level, expected[i].level);
    EXPECT_EQ(layout.lines[i].rule, expected[i].rule);
    EXPECT_EQ(layout.lines[i].row.height, expected[i].height);
    if (i > 0) {
      EXPECT_EQ(layout.lines[i].from, expected[i].from);
    }
  }
  // A rule has no characters, so its line begins where its paragraph does.
  EXPECT_EQ(layout.lines[0].from, 0u);
}

TEST(LayoutLines, TitleLineFlagMakesTheFirstParagraphTheTitle) {
  const double title_height = default_metrics.heights[title_level];
  // The title is followed by a gap of 0.6 of the title size, and that gap counts in the page's
  // flow.
  const double title_gap = 0.6 * default_metrics.sizes[title_level];
  struct Case {
    std::string_view text;
    std::string_view title;
  };
  // With the flag set, even an empty text or a bare rule becomes the title, and a heading's marks
  // are dropped from the title text.
  const Case cases[] = {{"", ""}, {"---", "---"}, {"# Book", "Book"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PreparedLayout layout = lay_out(c.text, {}, true);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].level, title_level);
    EXPECT_FALSE(layout.lines[0].rule);
    EXPECT_EQ(line_text(layout, layout.lines[0]), c.title);
    EXPECT_EQ(layout.lines[0].row.height, title_height);
    EXPECT_EQ(layout.flow, (std::vector<double>{0.0, title_height + title_gap}));
  }
  const PreparedLayout untitled = lay_out("# Book");
  // Without the flag, the same text is an ordinary level-1 heading.
  EXPECT_EQ(untitled.lines[0].level, 1);
  EXPECT_EQ(line_text(untitled, untitled.lines[0]), "Book");
}

TEST(LayoutLines, DefaultPageHolds27LinesAndAPageStartsAtTheHeadingMark) {
  // 27 body lines fill the first page. Page two starts at source 54, where the "##" mark begins,
  // while its line's from is 57, just past "## ".
  const PreparedLayout layout = lay_out(repeated("x\n", 27) + "## 章");
  EXPECT_EQ(layout.page_lines, (std::vector<std::size_t>{0, 27}));
  EXPECT_EQ(layout.starts, (std::vector<std::size_t>{0, 54}));
  EXPECT_EQ(layout.lines[27].from, 57u);
  EXPECT_EQ(layout.lines[27].top, 64.0);
  EXPECT_DOUBLE_EQ(layout.flow[1], 27 * body_height);
}

TEST(LayoutLines, ALineTallerThanThePageStandsAlone) {
  model::WordStyle tall;
  tall.leading = 100;  // the layout takes the style's leading unclamped
  const PreparedLayout layout = lay_out("a\nb\nc", {}, false, tall);
  const double height = layout.lines[0].row.height;
  ASSERT_GT(height, layout.metrics.height);
  // Each over-tall line gets a page of its own instead of being split, and each page start lies 2
  // further on, one "a\n" later.
  EXPECT_EQ(layout.page_lines, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(layout.starts, (std::vector<std::size_t>{0, 2, 4}));
  EXPECT_EQ(layout.flow, (std::vector<double>{0.0, height, 2 * height, 3 * height}));
}

TEST(LayoutLines, LongParagraphsWrapIntoLinesThatContinueTheSource) {
  const PreparedLayout layout = lay_out("# " + repeated("字", 30) + "\n" + repeated("字", 40));
  ASSERT_EQ(layout.lines.size(), 4u);
  // Level 1 is 26.67 pixels: 27 characters fit 720.
  EXPECT_EQ(layout.lines[0].from, 2u);
  // 29 = 2 units for "# " plus the 27 characters of the first heading line.
  EXPECT_EQ(layout.lines[1].from, 29u);
  EXPECT_FALSE(layout.lines[0].last);
  EXPECT_TRUE(layout.lines[1].last && !layout.lines[1].first);
  // The heading's second line sits one level-1 height below the first line's top.
  EXPECT_EQ(layout.lines[1].top, 64.0 + default_metrics.heights[1]);
  // Body text fits 37 characters, so the 40-character paragraph breaks 37 + 3. It starts at 33,
  // past "# ", 30 characters and "\n", so its second line begins at 33 + 37 = 70.
  EXPECT_EQ(line_text(layout, layout.lines[2]), repeated("字", 37));
  EXPECT_EQ(layout.lines[3].from, 70u);
}

TEST(LayoutLines, BandsSetSizesWidthsIndentsAndAlignment) {
  model::Styles styles;
  styles[StyleKind::size] = {Band{0, 1, 34}};
  styles[StyleKind::align] = {Band{4, 5, 1}};    // only the "\n" of the first paragraph
  styles[StyleKind::width] = {Band{5, 8, 500}};
  styles[StyleKind::indent] = {Band{5, 8, 2}};
  styles[StyleKind::gap] = {Band{0, 1, 10}};
  const PreparedLayout layout = lay_out("ab*c*\n小字体", styles);
  ASSERT_EQ(layout.lines.size(), 2u);
  const LayoutLine& first = layout.lines[0];
  // Row height comes from the largest size on the line times 1.85, rounded with in_whole_twips, so
  // size 34 on "a" raises the whole line.
  EXPECT_EQ(first.row.height, in_whole_twips(34 * 1.85));
  EXPECT_EQ(first.row.align, model::Align::center);
  // Only "a" carries the size, and the italic "c" keeps source 3, past the "*" mark.
  EXPECT_EQ(line_runs(layout, first), (std::vector<LineRun>{{0, 1, 0, false, false, 34.0}, {1, 2, 1, false, false, {}},
                                    {2, 3, 3, false, true, {}}}));
  const LayoutLine& second = layout.lines[1];
  // The gap band on the first paragraph adds 10 before the next one.
  EXPECT_EQ(second.top, 64.0 + first.row.height + 10);
  // A width of 500 is centred on the page, and an indent value of 2 means two body ems.
  EXPECT_EQ(second.row.margin, (default_metrics.width - 500) / 2);
  EXPECT_EQ(second.row.indent, 2 * body_size);
  EXPECT_EQ(second.row.align, std::nullopt);
}

TEST(LayoutLines, ASmallSizeBandMakesTheLineLower) {
  model::Styles styles;
  styles[StyleKind::size] = {Band{0, 2, 14}};
  const PreparedLayout layout = lay_out("ab", styles);
  // The height follows the sizes actually present, so a single 14 band gives 14 × 1.85 and a line
  // lower than the body.
  EXPECT_EQ(layout.lines[0].row.height, in_whole_twips(14 * 1.85));
  EXPECT_LT(layout.lines[0].row.height, body_height);
}

TEST(LayoutLines, RaisedFlagCancelsBeforeTheFirstParagraph) {
  const std::atomic<bool> cancelled{true};
  // A flag that is already raised stops the layout before any paragraph, even for empty text.
  const auto layout = layout_lines("", model::WordStyle{}, {}, false, cancelled);
  ASSERT_FALSE(layout.has_value());
  EXPECT_EQ(layout.error(), "PREVIEW_CANCELLED");
}

TEST(LayoutLines, PathologicalLinesLayOutWhole) {
  std::string line;
  // 20000 mark characters followed by 100000 CJK characters form one paragraph; the lines must
  // tile the rendered text with no gap or overlap.
  for (int i = 0; i < 20000; ++i) line += "*_`\\"[i % 4];
  line += repeated("字", 100000);
  const PreparedLayout layout = lay_out(line);
  std::size_t covered = 0;
  for (const LayoutLine& l : layout.lines) {
    EXPECT_EQ(l.text_begin, covered);
    covered = l.text_end;
  }
  EXPECT_EQ(covered, layout.text.size());
  EXPECT_TRUE(layout.lines.back().last);
}

TEST(BreakLines, FixedWidthsPerClusterAndSize) {
  struct Case {
    std::string_view name;
    std::string text;
    std::vector<StyledSpan> spans;
    double size;
    double width;
    double indent;
    std::vector<std::size_t> ends;
  };
  // The ends are cumulative stop positions. The indent shortens only the first line, so 35
  // characters fit there and the next 37 bring the end to 72. A cluster wider than the line stands
  // alone, and the first cluster stays on its line even when the indent exceeds the width.
  const Case cases[] = {
      {"37 CJK characters a line", repeated("字", 38), {}, body_size, 720, 0, {37, 38}},
      {"67 ASCII characters a line", repeated("a", 68), {}, body_size, 720, 0, {67, 68}},
      {"35 after a two-em indent", repeated("字", 74), {}, body_size, 720, 2 * body_size, {35, 72, 74}},
      {"marks, joiners and flags are one cluster each",
       "e\xCC\x81\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
       {}, 10, 10, 0, {2, 6, 14}},
      {"a tab is two ems", "\tab", {}, 10, 25, 0, {1, 3}},
      {"a sized span widens its clusters", "ab", {{0, 1, false, false, 40}}, 10, 25, 0, {1, 2}},
      {"a bold span keeps the width", "ab", {{0, 1, true, false, 0}}, 10, 11, 0, {2}},
      {"a wide cluster stands alone", "a字b", {}, 10, 8, 0, {1, 2, 3}},
      {"the first cluster never breaks", "a", {}, 10, 1, 20, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(break_lines(c.size, c.text, c.spans, c.width, c.indent), c.ends);
  }
}

TEST(WritePage, LinesAsThePreviewReadsThem) {
  model::Styles styles;
  styles[StyleKind::align] = {Band{0, 1, 2}};
  styles[StyleKind::size] = {Band{3, 4, 20}};
  // The align band covers the first paragraph's "a". The size band [3, 4) covers "b", which is
  // source 3, past "a**".
  const PreparedLayout layout = lay_out("a**b**\n", styles);
  json::JsonWriter out;
  write_page(layout, 0, out);
  const std::string margin = json::format_number(body_margin);
  // Align value 2 is written as "right", and 37.0 is size 20 × 1.85, the line's largest size.
  const std::string row = R"("layout":{"height":37.0,"margin":)" + margin + R"(,"indent":0.0,"align":"right"})";
  const std::string expected =
      R"([{)" + row + R"(,"text":"ab","from":0,"top":64.0,"level":0,"first":true,"last":true,"rule":false,)"
      R"("runs":[{"start":0,"end":1,"source":0,"bold":false,"italic":false},)"
      R"({"start":1,"end":2,"source":3,"bold":true,"italic":false,"size":20.0}]},)"
      R"({"layout":{"height":35.8,"margin":)" + margin + R"(,"indent":0.0,"align":null},"text":"","from":7,)"
      R"("top":101.0,"level":0,"first":true,"last":true,"rule":false,"runs":[]}])";
  // A run with no size band omits the size key rather than writing null.
  EXPECT_EQ(std::move(out).finish().value(), expected);
}

}  // namespace
}  // namespace penwick::word_layout
