#include <string>
#include <thread>
#include <vector>

#include "outline/outline.hpp"
#include "outline/patterns.hpp"
#include "support/test_support.hpp"

namespace penwick::outline {
namespace {

using model::Heading;

struct HeadingCase {
  std::string line;
  int level;  // 0: no heading
  std::string title;
};

TEST(ScanHeadings, RecognisesHeadingLinesByTheirFixedRules) {
  const std::string eighty_two(82, 'x');
  const HeadingCase cases[] = {
      // Markdown first, then volume and chapter lines.
      {"# 第一章", 1, "第一章"},
      {"## 第一卷", 2, "第一卷"},
      {"第十二章", 2, "第十二章"},
      {"\u3000\u3000第三卷：风起", 1, "第三卷：风起"},
      {"第3部 Chapter", 1, "第3部 Chapter"},
      {"第１２回", 2, "第１２回"},
      {"第二节 \t", 2, "第二节"},
      {"第〇篇—序", 1, "第〇篇—序"},
      {"第一章 " + eighty_two, 2, "第一章 " + eighty_two},
      {"第一章 " + eighty_two + " \u3000", 2, "第一章 " + eighty_two},
      {"第一章 " + eighty_two + "y", 0, ""},
      {"第一章标题", 0, ""},
      {"   第一章", 2, "第一章"},
      {"    第一章", 0, ""},
      {"第章", 0, ""},
      {"第一章\u00A0", 0, ""},
      {"   # Title", 1, "Title"},
      {"#\tTitle", 1, "Title"},
      {"### Title", 0, ""},
      {"#Title", 0, ""},
      {"    # Title", 0, ""},
      {"\t# Title", 0, ""},
      {"## Title ##", 2, "Title"},
      {"## Title#", 2, "Title#"},
      {"# Title \\#", 1, "Title \\#"},
      {"# \u3000##", 1, "##"},
      {"#", 1, "无题标题"},
      {"## ", 2, "无题标题"},
      {"## ##", 2, "无题标题"},
  };
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<Heading> found = scan_headings("前文\n" + c.line + "\n后文");
    if (c.level == 0) {
      EXPECT_TRUE(found.empty());
    } else {
      EXPECT_EQ(found, (std::vector<Heading>{{3, 2, static_cast<std::uint8_t>(c.level), c.title}}));
    }
  }
}

// The titles of the headings found in `text`.
std::vector<std::string> titles(std::string_view text) {
  std::vector<std::string> found;
  for (const Heading& heading : scan_headings(text)) found.push_back(heading.title);
  return found;
}

TEST(ScanHeadings, FencedBlocksHideTheirHeadings) {
  using Titles = std::vector<std::string>;
  EXPECT_EQ(titles("# A\n```\n# hidden\n```\n# B\n"), (Titles{"A", "B"}));
  EXPECT_EQ(titles("~~~~\n# hidden\n~~~\n# still hidden\n~~~~~ \n# B"), (Titles{"B"}));
  EXPECT_EQ(titles("```\n# hidden\n~~~\n# hidden\n```x\n# hidden\n   ```\n# B"), (Titles{"B"}));
  // A backtick after the run makes the line inline code, not a fence.
  EXPECT_EQ(titles("```x`\n# A\n"), (Titles{"A"}));
  EXPECT_EQ(titles("~~~x~\n# hidden\n"), Titles{});
  // Four spaces make an indented line, not a fence; a fence line is never a heading.
  EXPECT_EQ(titles("    ```\n# A\n"), (Titles{"A"}));
  EXPECT_EQ(titles("# A\n```\n第一章\n\n第二章"), (Titles{"A"}));
}

TEST(ScanHeadings, PositionsCountUtf16UnitsAndEveryLine) {
  EXPECT_EQ(scan_headings("😀a\n\n```\n```\n第一章"), (std::vector<Heading>{{13, 5, 2, "第一章"}}));
  EXPECT_EQ(scan_headings(""), std::vector<Heading>{});
}

TEST(Patterns, CountWordsAsHanCharactersAndRunsOfLatinAndNumbers) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"第一章 Hello, world 2024", 6},
      {"。", 0},
      {"Hello2024", 1},
      {"「你好」、", 2},
      {"café ½ ①", 3},
      {"𠀀𠀁", 2},
      {"", 0},
      {"αβγ Ωmega", 1},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(word_pattern().count(text), words) << text;
}

TEST(Patterns, AreSharedByThreadsFromTheirFirstUse) {
  std::vector<std::size_t> counts(8);
  std::vector<std::thread> threads;
  for (std::size_t& count : counts) {
    threads.emplace_back([&count] {
      for (int i = 0; i < 200; ++i) count += summarize_text("# 第一章\n正文 text 2024\n").words;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t count : counts) EXPECT_EQ(count, 200u * 7);
}

}  // namespace
}  // namespace penwick::outline
