/*
 * Checks the outline records: Metrics read from a command argument, Summary written to cache text
 * and read back, and the compact writers for book outlines, chapter outlines, headings and search
 * results. metrics_of wraps a value under key "value" through parsed_value, so each member is seen
 * once in byte order. metrics_arg then prefixes every failure with that key and the cache_analysis
 * command.
 */
#include "model/outline.hpp"
#include "parsed_value.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "json/reader.hpp"
#include "support/test_support.hpp"

namespace penwick::model {

using namespace json;

namespace {

using testing::FailsWith;

std::expected<Metrics, std::string> metrics_of(std::string_view value) {
  return metrics_arg(parsed_value(R"({"value":)" + std::string(value) + "}"));
}

// In array form a Heading is from, line, level, title. The quotes in the second title exercise
// escaping in every writer.
const Heading first_chapter{0, 1, 2, "第一章 起"};
const Heading second_chapter{40, 9, 2, "第二章 \"承\""};

// A Metrics array is words, characters, lines, headings. In the object form member order is free,
// unknown keys such as "extra" and a heading's "kind" are ignored, and headings may mix array and
// object forms.
TEST(Metrics, ReadsObjectAndArrayFormsWithHeadingsInEitherForm) {
  EXPECT_EQ(metrics_of("[120, 300, 14, []]"), (Metrics{120, 300, 14, {}}));
  EXPECT_EQ(metrics_of(R"({"lines":14,"headings":[[0,1,2,"第一章 起"],)"
                       R"({"title":"第二章 \"承\"","level":2,"line":9,"from":40,"kind":"x"}],)"
                       R"("characters":300,"words":120,"extra":null})"),
            (Metrics{120, 300, 14, {first_chapter, second_chapter}}));
}

// Heading and Metrics arrays need exactly four elements. level must fit 8 unsigned bits, from and
// line must be non-negative, and 1.0 is refused for an integer field even though it is integral.
TEST(Metrics, AFailedArgumentNamesTheKeyAndTheCommand) {
  constexpr std::string_view prefix = "invalid args `value` for command `cache_analysis`: ";
  const struct {
    std::string_view value;
    std::string_view message;
  } cases[] = {
      {"[1, 2, 3, [[0, 1, 2]]]", "invalid length 3, expected struct Heading with 4 elements"},
      {"[1, 2, 3]", "invalid length 3, expected struct Metrics with 4 elements"},
      {"[1, 2, 3, [], 5]", "invalid length 5, expected fewer elements in array"},
      {"[1, 2, 3, {}]", "invalid type: map, expected a sequence"},
      {"[1, 2, 3, [5]]", "invalid type: integer `5`, expected struct Heading"},
      {"[1, 2, 3, [[0, 1, 256, \"t\"]]]", "invalid value: integer `256`, expected u8"},
      {"[1, 2, 3, [[-1, 1, 2, \"t\"]]]", "invalid value: integer `-1`, expected usize"},
      {"[1, 2, 3, [[0, -4, 2, \"t\"]]]", "invalid value: integer `-4`, expected usize"},
      {"[1.0, 2, 3, []]", "invalid type: floating point `1.0`, expected usize"},
      // Members are read in byte order: "characters" before "words".
      {R"({"words":"x","characters":"y","lines":1,"headings":[]})", "invalid type: string \"y\", expected usize"},
      {R"({"words":1,"characters":2,"headings":[]})", "missing field `lines`"},
      {"null", "invalid type: null, expected struct Metrics"},
  };
  for (const auto& [value, message] : cases) {
    SCOPED_TRACE(value);
    EXPECT_THAT(metrics_of(value), FailsWith(std::string(prefix) + std::string(message)));
  }
  // An absent key gets its own message after the same prefix, naming the command and the key a
  // second time.
  EXPECT_THAT(metrics_arg(parsed_value("{}")), FailsWith("invalid args `value` for command `cache_analysis`: command cache_analysis missing required key value"));
}

// The written cache text is an object keyed words, units, title, headings. Reading also accepts
// the array form with surrounding white space, and both forms give back the same Summary.
TEST(Summary, RoundTripsThroughTheCacheText) {
  const Summary summary{5200, 16011, "卷一 \\ 序", {first_chapter, second_chapter}};
  auto text = write_summary(summary);
  ASSERT_TRUE(text.has_value()) << text.error();
  EXPECT_EQ(*text,
            R"({"words":5200,"units":16011,"title":"卷一 \\ 序","headings":[)"
            R"({"from":0,"line":1,"level":2,"title":"第一章 起"},)"
            R"({"from":40,"line":9,"level":2,"title":"第二章 \"承\""}]})");
  EXPECT_EQ(read_summary(*text), summary);
  EXPECT_EQ(read_summary(" [5200, 16011, \"卷一 \\\\ 序\", [[0, 1, 2, \"第一章 起\"], "
                         "[40, 9, 2, \"第二章 \\\"承\\\"\"]]]\n\t"),
            summary);
}

// Unlike argument reads, cache text reports line and column, refuses a repeated field, and refuses
// anything after its single value.
TEST(Summary, CacheTextThatIsNotOneSummaryFailsWithItsPosition) {
  const struct {
    std::string_view text;
    std::string_view message;
  } cases[] = {
      {R"({"words":1,"units":2,"title":"t","headings":[]} x)", "trailing characters at line 1 column 49"},
      {"{\"words\":1,\n\"words\":2}", "duplicate field `words` at line 2 column 1"},
      {R"({"words":1,"units":2,"headings":[]})", "missing field `title` at line 1 column 35"},
      {R"([1,2,"t",[[0,1,300,"h"]]])", "invalid value: integer `300`, expected u8 at line 1 column 16"},
      {R"([1,2,"t"])", "invalid length 3, expected struct Summary with 4 elements at line 1 column 9"},
      {R"([1,2,"t",[],0])", "trailing characters at line 1 column 13"},
      {R"("summary")", "invalid type: string \"summary\", expected struct Summary at line 1 column 1"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    EXPECT_THAT(read_summary(text), FailsWith(std::string(message)));
  }
}

// Every key is written even when empty: an empty title as "" and empty headings or outline lists
// as [].
TEST(OutlineAnswers, AreWrittenCompactWithEveryKeyAndEmptyListsAsBrackets) {
  const OutlineEntry plain{{"managed", "书/第一卷.md"}, std::string(64, 'a'), {12, 30, "无标题", {}}};
  const OutlineEntry headed{{"peer", "b.md"}, std::string(64, 'b'), {0, 0, "", {first_chapter}}};
  EXPECT_EQ(write_book_outline({plain, headed}),
            R"([{"at":{"root":"managed","rel":"书/第一卷.md"},"revision":")" + std::string(64, 'a') +
                R"(","words":12,"units":30,"title":"无标题","headings":[]},)"
                R"({"at":{"root":"peer","rel":"b.md"},"revision":")" +
                std::string(64, 'b') +
                R"(","words":0,"units":0,"title":"","headings":[{"from":0,"line":1,"level":2,"title":"第一章 起"}]}])");
  EXPECT_EQ(write_book_outline({}), "[]");

  EXPECT_EQ(write_chapter_outline({{0, "第一章"}, {5, "正文开始…"}}),
            R"([{"from":0,"title":"第一章"},{"from":5,"title":"正文开始…"}])");
  EXPECT_EQ(write_chapter_outline({}), "[]");

  EXPECT_EQ(write_headings({}), "[]");
  EXPECT_EQ(write_headings({second_chapter}), R"([{"from":40,"line":9,"level":2,"title":"第二章 \"承\""}])");
}

// total is written as given and need not match the number of hits, here 27 against a page of two.
TEST(SearchResult, IsWrittenWithItsHitsInOrder) {
  EXPECT_EQ(write_search_result({0, {}}), R"({"total":0,"hits":[]})");
  const SearchResult page{27, {{{"managed", "a.md"}, 3, "…他说\n「走」"}, {{"x1", "b/c.md"}, 0, ""}}};
  EXPECT_EQ(write_search_result(page),
            R"({"total":27,"hits":[{"item":{"root":"managed","rel":"a.md"},"at":3,"excerpt":"…他说\n「走」"},)"
            R"({"item":{"root":"x1","rel":"b/c.md"},"at":0,"excerpt":""}]})");
}

// Text that is valid UTF-8 never makes these writers fail, but the 0xFF byte inside a path does.
TEST(OutlineAnswers, FailOnlyForTextThatIsNotUtf8) {
  EXPECT_THAT(write_search_result({1, {{{"managed", "bad\xFF.md"}, 0, ""}}}),
              FailsWith(std::string(invalid_text_error)));
}

}  // namespace
}  // namespace penwick::model
