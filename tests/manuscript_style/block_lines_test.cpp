/*
 * Tests classify_line, which sorts one Markdown line into heading, thematic rule, code or plain
 * text while carrying a FenceState across lines. Also tests atx_heading, which reads a heading
 * from a single line and ignores fences.
 */
#include <gtest/gtest.h>

#include "manuscript_style/manuscript_style.hpp"

namespace penwick::manuscript_style {
namespace {

// The defaults describe a plain line that is not a heading, rule or code.
struct Expected {
  std::string_view text;
  int level = 0;
  bool rule = false;
  bool code = false;
};

void expect_line(const BlockLine& got, const Expected& expected) {
  EXPECT_EQ(got.text, expected.text);
  EXPECT_EQ(got.level, expected.level);
  EXPECT_EQ(got.rule, expected.rule);
  EXPECT_EQ(got.code, expected.code);
}

TEST(ClassifyLine, OutsideFences) {
  struct Case {
    std::string_view line;
    Expected expected;
  };
  // A heading takes 1 to 6 "#" followed by a space or tab, indented at most three spaces. The text
  // keeps trailing "#" and spaces. A rule takes three or more of one character with optional
  // spaces between. An indent of four spaces or a leading tab makes the line code.
  const Case cases[] = {
      {"# Title #", {"Title #", 1}},
      {"###### six", {"six", 6}},
      {"##\tx  ", {"x  ", 2}},
      {"###", {"", 3}},
      {"   ## x", {"x", 2}},
      {"    ## x", {"    ## x", 0, false, true}},
      {"#Title", {"#Title"}},
      {"####### x", {"####### x"}},
      {"- - -", {"- - -", 0, true}},
      {"***", {"***", 0, true}},
      {"_ _ _", {"_ _ _", 0, true}},
      {"  ---  ", {"  ---  ", 0, true}},
      {"--", {"--"}},
      {"-- a", {"-- a"}},
      {"*-*", {"*-*"}},
      {"\t---", {"\t---", 0, false, true}},
      {"  \tx", {"  \tx"}},
      {"", {""}},
      {"   ", {"   "}},
      {"     ", {"     ", 0, false, true}},
      {"第一章 风起", {"第一章 风起"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FenceState fence;
    expect_line(classify_line(c.line, fence), c.expected);
    // None of these lines opens a fence.
    EXPECT_FALSE(fence.open);
  }
}

// Trace: "```js ``` x" opens a fence. "``" is too short to close it, "``` a" has text after the
// run, and "    ````" is indented four spaces, so the fence stays open. "````" closes it. "~~~~"
// opens a new fence that "~~~ \t" is too short to close, and the five-tilde line closes it.
TEST(ClassifyLine, FenceOpensOnAnyInfoAndClosesOnlyOnALongEnoughBareRun) {
  struct Step {
    std::string_view line;
    bool open_after;
  };
  const Step steps[] = {
      {"```js ``` x", true},
      {"~~~", true},
      {"``", true},
      {"``` a", true},
      {"# x", true},
      {"    ````", true},
      {"````", false},
      {"# x", false},
      {"~~~~", true},
      {"~~~ \t", true},
      {"~~~~~\xE3\x80\x80", false},
  };
  FenceState fence;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    const bool was_open = fence.open;
    const BlockLine line = classify_line(step.line, fence);
    EXPECT_EQ(fence.open, step.open_after);
    // A line that opens, sits inside or closes a fence is code with its text unchanged. Only the
    // "# x" between the fences is a heading.
    if (was_open || step.open_after) {
      expect_line(line, {step.line, 0, false, true});
    } else {
      expect_line(line, {"x", 1});
    }
  }
}

TEST(AtxHeading, IgnoresFencesAndGivesTheWholeLineOtherwise) {
  EXPECT_EQ(atx_heading("## 第一章 风起"), (AtxHeading{2, "第一章 风起"}));
  EXPECT_EQ(atx_heading("#标签"), (AtxHeading{0, "#标签"}));
  EXPECT_EQ(atx_heading("    # code"), (AtxHeading{0, "    # code"}));
  EXPECT_EQ(atx_heading("   # x"), (AtxHeading{1, "x"}));
  FenceState fence;
  (void)classify_line("```", fence);
  EXPECT_TRUE(classify_line("# x", fence).code);
  EXPECT_EQ(atx_heading("# x"), (AtxHeading{1, "x"}));
}

}  // namespace
}  // namespace penwick::manuscript_style
