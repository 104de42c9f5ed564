/*
 * Tests emphasis_runs, which splits a line into runs of plain, bold, italic or bold-italic text.
 * The runs leave out the "*" and "_" delimiters that were matched. A fixed table of cases covers
 * the matching rules, and a seeded random check confirms that on any input the runs ascend and
 * skip only delimiter characters.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "manuscript_style/manuscript_style.hpp"

namespace penwick::manuscript_style {
namespace {

// The runs as "[text]" for plain, "[text:b]", "[text:i]" or "[text:bi]".
std::string rendered(std::string_view text, const std::vector<EmphasisRun>& runs) {
  std::string out;
  for (const EmphasisRun& run : runs) {
    // Runs are byte offsets into the text, with end exclusive.
    out += "[" + std::string(text.substr(run.start, run.end - run.start));
    if (run.bold || run.italic) out += std::string(":") + (run.bold ? "b" : "") + (run.italic ? "i" : "");
    out += "]";
  }
  return out;
}

TEST(EmphasisRuns, MatchesDelimitersByTheStackRules) {
  struct Case {
    std::string_view text;
    std::string_view runs;
  };
  const Case cases[] = {
      {"a*b*c", "[a][b:i][c]"},
      {"**x**", "[x:b]"},
      {"***x***", "[x:bi]"},
      {"a **b** c", "[a ][b:b][ c]"},
      {"snake_case_name", "[snake_case_name]"},
      {"中_文_字", "[中][文:i][字]"},
      {"* a *", "[* a *]"},
      {"*a _b*", "[*a _b*]"},
      {"*a **b*", "[*a *][b:i]"},
      {"\\*a*", "[\\*a*]"},
      {"`*a*`", "[`*a*`]"},
      {"``*a*` x*", "[``][a:i][` x*]"},
      {"__a__ _b_", "[a:b][ ][b:i]"},
      {"**a*", "[*][a:i]"},
      {"「*重*」", "[「][重:i][」]"},
      {"", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rendered(c.text, emphasis_runs(c.text, false)), c.runs);
  }
}

TEST(EmphasisRuns, LiteralTextIsOnePlainRun) {
  // With the literal flag set, the whole text is one plain run.
  EXPECT_EQ(emphasis_runs("**a**", true), (std::vector<EmphasisRun>{{0, 5, false, false}}));
}

// Over many generated lines: runs ascend without overlap or emptiness, and
// what they leave out is only matched "*" and "_".
TEST(EmphasisRuns, RunsCoverEverythingButMatchedDelimiters) {
  const std::string_view pieces[] = {"*", "_", "a", " ", "`", "\\", "中", "**", "__"};
  // The fixed seed makes the generated lines the same on every run.
  std::mt19937 random(17);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // A length of 0 to 11 pieces, so the empty text is also tried.
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) text += pieces[random() % std::size(pieces)];
    SCOPED_TRACE(text);
    const auto runs = emphasis_runs(text, false);
    // Even empty text gives one run.
    ASSERT_FALSE(runs.empty());
    std::size_t cursor = 0;
    for (const EmphasisRun& run : runs) {
      ASSERT_LE(cursor, run.start);
      ASSERT_TRUE(run.start < run.end || text.empty());
      // Any bytes a run skips must be "*" or "_".
      for (std::size_t gap = cursor; gap < run.start; ++gap) ASSERT_TRUE(text[gap] == '*' || text[gap] == '_');
      cursor = run.end;
    }
    for (std::size_t gap = cursor; gap < text.size(); ++gap) ASSERT_TRUE(text[gap] == '*' || text[gap] == '_');
  }
}

}  // namespace
}  // namespace penwick::manuscript_style
