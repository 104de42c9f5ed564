/*
 * Tests the JSON writing side: string quoting, number formatting, the streaming JsonWriter, and
 * write_json over parsed trees. format_number cases are also parsed back to prove each form
 * round-trips to the same double. JsonWriter takes begin/end, key and value calls in document
 * order and yields its text, or an error, from finish on an rvalue. write_json is shown to keep
 * member order and repeats.
 */
#include "json/writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/reader.hpp"
#include "support/test_support.hpp"

namespace penwick::json {
namespace {

using testing::FailsWith;

// Wraps append_quoted, which appends to an existing string, so a case can compare a whole quoted
// result.
std::string quoted(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

TEST(AppendQuoted, EscapesOnlyQuotesBackslashesAndControls) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string_view("\0\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
      {"/\x7F", "\"/\x7F\""},
      {"第一章 \xF0\x9F\x98\x80", "\"第一章 \xF0\x9F\x98\x80\""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(quoted(text), expected);
}

TEST(FormatNumber, WritesShortestRoundTripWithWholeValuesEndingInPointZero) {
  // Whole values gain ".0". 1e15 is still written out in full but 1e16 switches to an exponent,
  // and 1e-5 is written plainly while 1.5e-7 uses an exponent.
  const std::pair<double, std::string_view> cases[] = {
      {19, "19.0"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {1.85, "1.85"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1e-5, "0.00001"},
      {1.5e-7, "1.5e-7"},
      {123456.75, "123456.75"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1e300, "1e300"},
      {-1.7976931348623157e308, "-1.7976931348623157e308"},
      {5e-324, "5e-324"},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(format_number(value), expected);
    // Every form reads back as the same floating-point value.
    const auto parsed = parse_json(format_number(value));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    // Even "19.0" parses back as floating, because of its point.
    EXPECT_EQ(parsed->kind(), Kind::floating);
    EXPECT_EQ(parsed->floating(), value);
  }
}

TEST(JsonWriter, WritesNonFiniteNumbersAsNull) {
  JsonWriter out;
  // Infinity and NaN become null; number(19) writes "19.0", while the integer calls write no
  // point.
  out.begin_array();
  out.number(std::numeric_limits<double>::infinity());
  out.number(std::nan(""));
  out.number(19);
  out.unsigned_integer(18446744073709551615u);
  out.negative_integer(-5);
  out.end_array();
  EXPECT_EQ(std::move(out).finish(), "[null,null,19.0,18446744073709551615,-5]");
}

TEST(JsonWriter, FailsOnTextThatIsNotUtf8) {
  JsonWriter out;
  out.begin_object();
  out.key("path");
  out.string("/home/\xFF");
  out.end_object();
  // The UTF-8 fault surfaces only when finish is called.
  EXPECT_THAT(std::move(out).finish(), FailsWith("path contains invalid UTF-8 characters"));
}

// Pretty style indents by two spaces, writes ": " after keys, keeps empty containers as {} and [],
// and ends without a newline.
constexpr std::string_view document_pretty = R"({
  "version": 1,
  "order": {
    "": [
      "第一章.md",
      "b"
    ]
  },
  "empty": {},
  "list": [],
  "nested": [
    [],
    {
      "a": null,
      "b": -1.5
    }
  ],
  "flag": false
})";

constexpr std::string_view document_compact =
    R"({"version":1,"order":{"":["第一章.md","b"]},"empty":{},"list":[],"nested":[[],{"a":null,"b":-1.5}],"flag":false})";

TEST(WriteJson, RoundTripsADocumentInBothStyles) {
  const auto from_pretty = parse_json(document_pretty);
  ASSERT_TRUE(from_pretty.has_value()) << from_pretty.error();
  EXPECT_EQ(write_json(*from_pretty, Style::pretty), document_pretty);
  EXPECT_EQ(write_json(*from_pretty, Style::compact), document_compact);
  const auto from_compact = parse_json(document_compact);
  ASSERT_TRUE(from_compact.has_value());
  // The compact input gives the same pretty text, so the output depends only on the tree, not on
  // the input's whitespace.
  EXPECT_EQ(write_json(*from_compact, Style::pretty), document_pretty);
}

TEST(WriteJson, KeepsMemberOrderAndEscapesKeys) {
  const auto parsed = parse_json(R"({"z":1,"a\n":"\u0001","z":2})");
  ASSERT_TRUE(parsed.has_value());
  // write_json does not canonicalise: the repeated "z" and the text order survive, and the key is
  // escaped like a value.
  EXPECT_EQ(write_json(*parsed, Style::compact), R"({"z":1,"a\n":"\u0001","z":2})");
}

TEST(JsonWriter, IndentsFromTheGivenDepth) {
  // Starting depth 2 indents inner lines from four spaces, so this gives 6 and 8, and the closing
  // brace at 4; the opening brace gets no indent.
  JsonWriter out(Style::pretty, 2);
  out.begin_object();
  out.key("size");
  out.begin_array();
  out.number(22);
  out.end_array();
  out.end_object();
  EXPECT_EQ(std::move(out).finish(), "{\n      \"size\": [\n        22.0\n      ]\n    }");
}

}  // namespace
}  // namespace penwick::json
