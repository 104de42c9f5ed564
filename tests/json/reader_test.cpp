/*
 * Checks parse_json, the reader's entry point, against exact error messages carrying a 1-based
 * line and column. Further tests cover a nesting limit of 128, the three number kinds, escape
 * decoding, member order with positions, and values that outlive their parse. canonical is checked
 * to sort members by bytes while keeping source positions. nested() builds the deep inputs for the
 * limit test.
 */
#include "json/reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.hpp"

namespace penwick::json {
namespace {

using testing::FailsWith;

// nested(3, "1") gives "[[[1]]]"; inner is placed between depth opening and depth closing
// brackets.
std::string nested(std::size_t depth, std::string_view inner) {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(ParseJson, ReportsSyntaxFaultsWithTheirPosition) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"  \n ", "EOF while parsing a value at line 2 column 2"},
      {"{", "EOF while parsing an object at line 1 column 2"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 5"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 6"},
      {"{\"a\":1,", "EOF while parsing an object at line 1 column 8"},
      {"[1,", "EOF while parsing a value at line 1 column 4"},
      {"[1", "EOF while parsing a list at line 1 column 3"},
      {"\"abc", "EOF while parsing a string at line 1 column 5"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,\n }", "trailing comma at line 2 column 2"},
      {"[,1]", "expected value at line 1 column 2"},
      {"{\"a\":}", "expected value at line 1 column 6"},
      {"x", "expected value at line 1 column 1"},
      {"\v1", "expected value at line 1 column 1"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{}\n\n]", "trailing characters at line 3 column 1"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 4"},
      {"trux", "expected ident at line 1 column 4"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 6"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 2"},
      {"\"ok\xC3(\"", "invalid unicode code point at line 1 column 4"},
      {"[\"\xE6\x96\x87\xE6\x96\"]", "invalid unicode code point at line 1 column 6"},
      {"-", "EOF while parsing a value at line 1 column 2"},
      {"-a", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 3"},
      {"1.e3", "invalid number at line 1 column 3"},
      {"1e+", "EOF while parsing a value at line 1 column 4"},
      {"+1", "expected value at line 1 column 1"},
      {"1e400", "number out of range at line 1 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
  };
  // SCOPED_TRACE labels each failure with its input text, since the loop runs many cases under one
  // test.
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    EXPECT_THAT(parse_json(text), FailsWith(message));
  }
}

// The limit counts open arrays and objects together, including the outermost one.
TEST(ParseJson, AllowsNesting128DeepAndRefuses129) {
  const auto deepest = parse_json(nested(128, "1"));
  ASSERT_TRUE(deepest.has_value());
  // The 129th "[" is the 129th character, so the error names column 129.
  EXPECT_THAT(parse_json(nested(129, "1")), FailsWith("recursion limit exceeded at line 1 column 129"));
  // Objects count as arrays do.
  EXPECT_TRUE(parse_json(nested(127, "{\"a\":1}")).has_value());
  // The inner "{" is level 129. It sits after 127 brackets and the seven characters of {"a":, so
  // at column 133.
  EXPECT_THAT(parse_json(nested(127, "{\"a\":{}}")), FailsWith("recursion limit exceeded at line 1 column 133"));
  // Depth is counted on the way down only: siblings do not add up.
  EXPECT_TRUE(parse_json("[" + nested(127, "") + "," + nested(127, "") + "]").has_value());
}

// Integers from 0 to UINT64_MAX are unsigned_integer, and those from -1 down to INT64_MIN are
// negative_integer. Anything beyond those ranges, or with a fraction or exponent, is floating.
TEST(ParseJson, TellsTheThreeNumberKindsApart) {
  struct Case {
    std::string_view text;
    Kind kind;
    double value;
  };
  // "-0" is floating, which keeps its sign; "1e-400" underflows to 0 rather than failing, unlike
  // "1e400".
  const Case cases[] = {
      {"0", Kind::unsigned_integer, 0},
      {"18446744073709551615", Kind::unsigned_integer, 18446744073709551615.0},
      {"18446744073709551616", Kind::floating, 18446744073709551616.0},
      {"-1", Kind::negative_integer, -1},
      {"-9223372036854775808", Kind::negative_integer, -9223372036854775808.0},
      {"-9223372036854775809", Kind::floating, -9223372036854775809.0},
      {"-0", Kind::floating, -0.0},
      {"3.0", Kind::floating, 3},
      {"1e2", Kind::floating, 100},
      {"1E-2", Kind::floating, 0.01},
      {"-2.5e+1", Kind::floating, -25},
      {"1e-400", Kind::floating, 0},
  };
  for (const auto& [text, kind, value] : cases) {
    SCOPED_TRACE(text);
    const auto parsed = parse_json(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->kind(), kind);
    EXPECT_EQ(parsed->number(), value);
  }
  // The integer accessors return the exact bounds, which a double cannot hold for INT64_MIN's
  // neighbours.
  EXPECT_EQ(parse_json("-9223372036854775808")->negative_integer(), INT64_MIN);
  EXPECT_EQ(parse_json("18446744073709551615")->unsigned_integer(), UINT64_MAX);
  EXPECT_TRUE(std::signbit(parse_json("-0")->floating()));
}

TEST(ParseJson, ResolvesEveryEscape) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u6587")", "A\xC3\xA9\xE6\x96\x87"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("a\u0000b")", std::string_view("a\0b", 3)},
      {"\"第一章 \xF0\x9F\x98\x80\"", "第一章 \xF0\x9F\x98\x80"},
      {R"("")", ""},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const auto parsed = parse_json(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->string(), expected);
  }
}

TEST(ParseJson, KeepsMembersInTextOrderWithRepeatsAndPositions) {
  const auto parsed = parse_json("{\"b\": 1,\n  \"a\": [true, null],\n  \"b\": \"x\"\n}");
  ASSERT_TRUE(parsed.has_value());
  const Members members = parsed->members();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "b");
  EXPECT_EQ(members[1].key, "a");
  EXPECT_EQ(members[2].key, "b");
  EXPECT_EQ(members[1].position(), (Position{2, 3}));
  EXPECT_EQ(members[1].value.position(), (Position{2, 8}));
  EXPECT_EQ(members[1].value.end_position(), (Position{2, 19}));
  EXPECT_EQ(members[1].value.items()[1].position(), (Position{2, 15}));
  EXPECT_EQ(parsed->end_position(), (Position{4, 1}));
  // find_member answers the last of the repeated "b" members.
  EXPECT_EQ(find_member(*parsed, "b")->string(), "x");
  EXPECT_FALSE(find_member(*parsed, "c").has_value());
}

// Strings with escapes are decoded beside the text; every value still
// names its own place, and outlives the parse that made it.
TEST(ParseJson, ValuesKeepTheirPlacesAndOutliveTheirParse) {
  // kept is assigned from the parse result inside the inner scope, then read after that result is
  // destroyed.
  Value kept;
  {
    auto parsed = parse_json(std::string("[\"a\\nb\", \"plain\",\n {\"k\\u00e9\": -3, \"z\": [2.5e1, {}]}]"));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    kept = *parsed;
  }
  const Items items = kept.items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].string(), "a\nb");
  EXPECT_EQ(items[1].string(), "plain");
  EXPECT_EQ(items[1].position(), (Position{1, 10}));
  const Member escaped_key = items[2].members()[0];
  EXPECT_EQ(escaped_key.key, "k\xC3\xA9");
  EXPECT_EQ(escaped_key.position(), (Position{2, 3}));
  EXPECT_EQ(escaped_key.value.negative_integer(), -3);
  const Items listed = items[2].members()[1].value.items();
  EXPECT_EQ(listed.subspan(1).front().end_position(), (Position{2, 32}));
  EXPECT_EQ(listed.subspan(0, 1).size(), 1u);
  EXPECT_EQ(listed[0].floating(), 25.0);
  EXPECT_EQ(items[2].end_position(), (Position{2, 34}));
}

TEST(Canonical, SortsMembersByBytesAndKeepsTheLastOfRepeatedKeys) {
  // Sorting by bytes puts "B" (0x42) before "b" (0x62) before the non-ASCII key. Of the two "b"
  // members only the last survives, so its members d and c are sorted to c, d, and the object
  // nested in d is sorted to j, k.
  const auto parsed = parse_json(R"({"文":1,"b":{"z":1,"y":2},"B":2,"b":{"d":[{"k":1,"j":2}],"c":3}})");
  ASSERT_TRUE(parsed.has_value());
  const Value value = canonical(*parsed);
  std::vector<std::string> keys;
  for (const Member& member : value.members()) keys.emplace_back(member.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "b", "文"}));
  const Value& b = value.members()[1].value;
  ASSERT_EQ(b.members().size(), 2u);
  EXPECT_EQ(b.members()[0].key, "c");
  EXPECT_EQ(b.members()[1].value.items()[0].members()[0].key, "j");
  // Places stay those of the text.
  EXPECT_EQ(b.position(), (Position{1, 38}));
  EXPECT_EQ(b.end_position(), (Position{1, 64}));
  EXPECT_EQ(value.members()[0].position(), (Position{1, 28}));
}

}  // namespace
}  // namespace penwick::json
