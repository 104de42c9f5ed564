#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "json/record.hpp"
#include "outline/outline.hpp"
#include "outline/patterns.hpp"
#include "support/test_support.hpp"

namespace penwick::model {

// Failed comparisons show the headings rather than their bytes.
void PrintTo(const Heading& heading, std::ostream* out) {
  *out << "{from " << heading.from << ", line " << heading.line << ", level " << int{heading.level} << ", \""
       << heading.title << "\"}";
}

}  // namespace penwick::model

namespace penwick::outline {
namespace {

using model::Heading;

// One case of the table the page's statistics worker passes too, so that
// the details panel and the book outline show the same headings. Each
// expected heading may say how the page's outline tree files its title
// ("kind"); that key is the page's alone and is passed over here.
struct HeadingCase {
  std::string name;
  std::string text;
  std::vector<Heading> headings;
};

const json::Record<HeadingCase>& description(std::type_identity<HeadingCase>) {
  static constexpr json::Field<HeadingCase> fields[] = {
      json::field<&HeadingCase::name, json::String>("case"),
      json::field<&HeadingCase::text, json::String>("text"),
      json::field<&HeadingCase::headings, json::ListOf<json::RecordOf<Heading>>>("headings"),
  };
  static constexpr json::Record<HeadingCase> record{.name = "HeadingCase", .fields = fields};
  return record;
}

TEST(ScanHeadings, PassesTheHeadingCasesSharedWithThePage) {
  auto cases = json::read_text<json::ListOf<json::RecordOf<HeadingCase>>>(testing::read_bytes(PENWICK_HEADING_CASES));
  ASSERT_TRUE(cases) << cases.error();
  ASSERT_FALSE(cases->empty());
  for (const HeadingCase& c : *cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scan_headings(c.text), c.headings);
  }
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
