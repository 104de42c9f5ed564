/*
 * Runs summarize_text over a table of texts, each paired with the whole Summary it must equal:
 * word count, unit count, title and headings.
 */
#include <string>

#include "outline/outline.hpp"
#include "support/test_support.hpp"

namespace penwick::outline {
namespace {

using model::Heading;
using model::Summary;

TEST(SummarizeText, CountsWordsUnitsTitleAndHeadings) {
  const std::string hundred(100, 'x');
  struct Case {
    std::string text;
    Summary summary;
  };
  // Units follow UTF-16 in these cases: "a😀\n" counts 4 because the emoji takes two. The padded
  // line keeps only 96 of its 100 x's as its title.
  const Case cases[] = {
      {"", {0, 0, "", {}}},
      {"\n\n \n", {0, 4, "", {}}},
      {"a😀\n", {1, 4, "a😀", {}}},
      {"# 序章\n正文", {4, 7, "序章", {{0, 1, 1, "序章"}}}},
      {"##\nHello\n", {1, 9, "Hello", {{0, 1, 2, "无题标题"}}}},
      {"\u3000" + hundred + "\n", {1, 102, std::string(96, 'x'), {}}},
      // Fences play no part in the title, nor in the word count.
      {"```\n# 隐藏\n```\n第一章 起", {6, 18, "```", {{13, 4, 2, "第一章 起"}}}},
      {"### ## 标题 ##", {2, 12, "## 标题 ##", {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(summarize_text(c.text), c.summary);
  }
}

}  // namespace
}  // namespace penwick::outline
