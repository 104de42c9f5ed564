/*
 * Tests the declarative record codecs. A Record lists Field entries, each binding a member pointer
 * and a codec to a key, with presence and omission rules. description supplies the Record for
 * Sample, keyed by a std::type_identity tag. read_from parses text and then reads it under one of
 * three Sources, canonicalising argument and change input first. The tests pin the exact error
 * message for each codec, defaults, the array form, repeated keys, writing, variant payloads, and
 * enumerations through rank_of_name.
 */
#include "json/record.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "json/reader.hpp"
#include "support/test_support.hpp"

namespace penwick::json {
namespace {

using testing::FailsWith;

// One record with every kind of key: required, optional, defaulted, left out
// when empty.
struct Sample {
  std::uint8_t level = 0;
  // The field is declared defaulted, so 19.0 is kept when the key is absent, as
  // FillsOptionalAndDefaultedKeys expects.
  double size = 19.0;
  std::vector<std::string> tags;
  // null reads as empty, and an empty note is still written as null rather than left out.
  std::optional<std::string> note;
  // flag and counts are left out of written text while false or empty.
  bool flag = false;
  std::map<std::string, std::uint32_t> counts;
  bool operator==(const Sample&) const = default;
};

// A variant payload of a tagged union, with its singular count text.
struct Single {
  std::string root;
};

enum class Shade { light, dark };
enum class Tone { low, mid, high };

// rank_of_name answers the index of name in names, so the order of names must match the order of
// the Shade enumerators.
std::expected<Shade, std::string> visit_shade(std::string_view name, const Value* payload) {
  static constexpr std::string_view names[] = {"light", "dark"};
  auto rank = rank_of_name(names, {name, payload});
  if (!rank) return std::unexpected(rank.error());
  return static_cast<Shade>(*rank);
}

std::expected<Tone, std::string> visit_tone(std::string_view name, const Value* payload) {
  static constexpr std::string_view names[] = {"low", "mid", "high"};
  auto rank = rank_of_name(names, {name, payload});
  if (!rank) return std::unexpected(rank.error());
  return static_cast<Tone>(*rank);
}

const Record<Sample>& description(std::type_identity<Sample>) {
  // Field order sets the array form's positions, the order in which missing fields are reported,
  // and the order of written keys.
  static constexpr Field<Sample> fields[] = {
      field<&Sample::level, U8>("level"),
      field<&Sample::size, F64>("size", Presence::defaulted),
      field<&Sample::tags, ListOf<String>>("tags"),
      field<&Sample::note, Optional<String>>("note"),
      field<&Sample::flag, Bool>("flag", Presence::defaulted, Omit::when_empty),
      field<&Sample::counts, MapOf<U32>>("counts", Presence::defaulted, Omit::when_empty),
  };
  static constexpr Record<Sample> record{.name = "Sample", .fields = fields};
  return record;
}

std::expected<Sample, std::string> read_from(std::string_view json, Source source) {
  auto parsed = parse_json(json);
  if (!parsed) return std::unexpected(parsed.error());
  // Command arguments and change payloads are read as the command boundary
  // holds them: members sorted, each key once.
  return read_value<RecordOf<Sample>>(source == Source::text ? *parsed : canonical(*parsed), source);
}

struct ReadCase {
  std::string_view json;
  Source source;
  std::string_view message;
};

TEST(ReadRecord, ReportsEachFailureWithItsExactMessage) {
  // {"tags":1,"level":"x"} fails on level when canonicalised, because "level" sorts first; as text
  // it fails on tags' value at column 9. Seven array elements fail differently for each source;
  // for text, the seventh element is reported as trailing characters at its own column 22. A
  // repeated key in text is reported at its quote, column 22, unless an earlier value fails first.
  // A missing field in text is reported at the closing "}".
  const ReadCase cases[] = {
      // Wrong kinds, one per codec.
      {R"({"level":"1","tags":[]})", Source::argument, R"(invalid type: string "1", expected u8)"},
      {R"({"level":1.0,"tags":[]})", Source::argument, "invalid type: floating point `1.0`, expected u8"},
      {R"({"level":true,"tags":[]})", Source::argument, "invalid type: boolean `true`, expected u8"},
      {R"({"level":1,"size":"20","tags":[]})", Source::argument, R"(invalid type: string "20", expected f64)"},
      {R"({"level":1,"size":null,"tags":[]})", Source::argument, "invalid type: null, expected f64"},
      {R"({"level":1,"tags":"a"})", Source::argument, R"(invalid type: string "a", expected a sequence)"},
      {R"({"level":1,"tags":[1]})", Source::argument, "invalid type: integer `1`, expected a string"},
      {R"({"level":1,"tags":[],"note":{}})", Source::argument, "invalid type: map, expected a string"},
      {R"({"level":1,"tags":[],"flag":"true"})", Source::argument, R"(invalid type: string "true", expected a boolean)"},
      {R"({"level":1,"tags":[],"counts":[]})", Source::argument, "invalid type: sequence, expected a map"},
      {R"({"level":1,"tags":[],"counts":{"a":-2}})", Source::argument, "invalid value: integer `-2`, expected u32"},
      {R"("x")", Source::argument, R"(invalid type: string "x", expected struct Sample)"},
      {"null", Source::argument, "invalid type: null, expected struct Sample"},
      {R"("a\"\\\n")", Source::argument, R"(invalid type: string "a\"\\\n", expected struct Sample)"},
      // Out of range, and integers that are floats.
      {R"({"level":256,"tags":[]})", Source::argument, "invalid value: integer `256`, expected u8"},
      {R"({"level":-1,"tags":[]})", Source::argument, "invalid value: integer `-1`, expected u8"},
      {R"({"level":1e2,"tags":[]})", Source::argument, "invalid type: floating point `100.0`, expected u8"},
      {R"({"level":18446744073709551616,"tags":[]})", Source::argument,
       "invalid type: floating point `1.8446744073709552e19`, expected u8"},
      {R"({"level":1,"tags":[],"counts":{"a":4294967296}})", Source::argument,
       "invalid value: integer `4294967296`, expected u32"},
      // Absent keys in key order, after every present key was read.
      {"{}", Source::argument, "missing field `level`"},
      {R"({"tags":[]})", Source::argument, "missing field `level`"},
      {R"({"level":1})", Source::argument, "missing field `tags`"},
      {R"({"size":"x"})", Source::argument, R"(invalid type: string "x", expected f64)"},
      // A parsed value is visited in byte order of its keys; text in its own order.
      {R"({"tags":1,"level":"x"})", Source::argument, R"(invalid type: string "x", expected u8)"},
      {R"({"tags":1,"level":"x"})", Source::text, "invalid type: integer `1`, expected a sequence at line 1 column 9"},
      // Array form: wrong kinds first, then too few, then too many.
      {R"(["x"])", Source::argument, R"(invalid type: string "x", expected u8)"},
      {"[]", Source::argument, "invalid length 0, expected struct Sample with 6 elements"},
      {"[1]", Source::argument, "invalid length 2, expected struct Sample with 6 elements"},
      {"[1,2.5,[]]", Source::argument, "invalid length 3, expected struct Sample with 6 elements"},
      {"[1,2,[],null,true,{},0]", Source::argument, "invalid length 7, expected fewer elements in array"},
      {"[1,2,[],null,true,{},0]", Source::change, "invalid length 7, expected 6 elements in sequence"},
      {"[1,2,[],null,true,{},0]", Source::text, "trailing characters at line 1 column 22"},
      // JSON text: positions, repeated keys.
      {R"({"level":1,"tags":[],"level":2})", Source::text, "duplicate field `level` at line 1 column 22"},
      {R"({"level":"x","level":1})", Source::text, R"(invalid type: string "x", expected u8 at line 1 column 10)"},
      {"{\"level\":1\n}", Source::text, "missing field `tags` at line 2 column 1"},
      {"[1,2,[]\n]", Source::text, "invalid length 3, expected struct Sample with 6 elements at line 2 column 1"},
      {R"({"level":1,"tags":[]} x)", Source::text, "trailing characters at line 1 column 23"},
      {R"({"level":1,"tags":[)", Source::text, "EOF while parsing a list at line 1 column 20"},
  };
  for (const auto& [json, source, message] : cases) {
    SCOPED_TRACE(json);
    EXPECT_THAT(read_from(json, source), FailsWith(message));
  }
}

TEST(ReadRecord, FillsOptionalAndDefaultedKeys) {
  const Sample defaults{.level = 3, .size = 19.0, .tags = {"a"}};
  // The second case shows that an unknown key is ignored whatever it holds and that a null note
  // equals an absent one. The third is the array form, where four elements suffice because flag
  // and counts are defaulted.
  const std::pair<std::string_view, Sample> cases[] = {
      {R"({"level":3,"tags":["a"]})", defaults},
      {R"({"level":3,"tags":["a"],"note":null,"other":{"level":"x","tags":null}})", defaults},
      {R"([3,19,["a"],null])", defaults},
      {R"({"level":3,"size":2,"tags":["a"],"note":"n","flag":true,"counts":{"b":1,"a":2}})",
       {3, 2.0, {"a"}, "n", true, {{"a", 2}, {"b", 1}}}},
      {R"([255,-1.5,[],"n",false,{"a":4294967295}])", {255, -1.5, {}, "n", false, {{"a", 4294967295u}}}},
  };
  for (const auto& [json, expected] : cases) {
    SCOPED_TRACE(json);
    // Each case must read to the same Sample under all three sources.
    for (const Source source : {Source::argument, Source::change, Source::text}) {
      const auto read = read_from(json, source);
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(*read, expected);
    }
  }
}

TEST(ReadRecord, RepeatedKeysInAMapOrUnknownToTheRecordKeepTheLastValue) {
  // Repeats of an unknown key, or within a map, are accepted in text and the last value wins; only
  // a repeated record field is refused.
  const auto read = read_from(R"({"x":1,"level":1,"x":2,"tags":[],"counts":{"a":1,"a":2}})", Source::text);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->counts, (std::map<std::string, std::uint32_t>{{"a", 2}}));
}

TEST(ReadText, ReadsAWholeTextAsAnyCodec) {
  EXPECT_EQ(read_text<ListOf<U64>>(" [1, 18446744073709551615]\n"),
            (std::vector<std::uint64_t>{1, 18446744073709551615u}));
  // The -1 is the fifth character, so the error names column 5.
  EXPECT_THAT(read_text<ListOf<U64>>("[1, -1]"), FailsWith("invalid value: integer `-1`, expected u64 at line 1 column 5"));
  // A leading UTF-8 byte order mark is refused here too, as parse_json refuses it.
  EXPECT_THAT(read_text<Usize>("\xEF\xBB\xBF" "1"), FailsWith("expected value at line 1 column 1"));
}

TEST(WriteRecord, WritesKeysInKeyOrderLeavingOutEmptyOnes) {
  const Sample plain{.level = 1, .size = 19, .tags = {"t"}};
  // note is written as null, while the false flag and the empty counts are left out; size gains
  // ".0" as a whole value.
  EXPECT_EQ(write_text<RecordOf<Sample>>(plain, Style::compact), R"({"level":1,"size":19.0,"tags":["t"],"note":null})");
  const Sample full{.level = 1, .size = 0.5, .tags = {}, .note = "n", .flag = true, .counts = {{"文", 3}, {"b", 1}, {"B", 2}}};
  // counts come out in std::map order, which compares bytes, so "B", then "b", then the non-ASCII
  // key.
  EXPECT_EQ(write_text<RecordOf<Sample>>(full, Style::pretty), R"({
  "level": 1,
  "size": 0.5,
  "tags": [],
  "note": "n",
  "flag": true,
  "counts": {
    "B": 2,
    "b": 1,
    "文": 3
  }
})");
}

TEST(ReadArrayFields, NamesAVariantPayloadAndCountsInTheSingular) {
  static constexpr Field<Single> fields[] = {field<&Single::root, String>("root")};
  // kind is put before the name in length messages, giving "struct variant Change::Trash".
  static constexpr Record<Single> record{.name = "Change::Trash", .fields = fields, .kind = "struct variant "};
  const auto payload = parse_json(R"(["trash", "managed", "x"])");
  ASSERT_TRUE(payload.has_value());
  const Items elements = payload->items();
  Single out;
  // An empty slice after the tag reports length 0 against the one expected element.
  EXPECT_EQ(read_array_fields(record, out, elements.subspan(1, 0), *payload, Source::change).error().message,
            "invalid length 0, expected struct variant Change::Trash with 1 element");
  // Two payload elements get the change source's too-many message.
  EXPECT_EQ(read_array_fields(record, out, elements.subspan(1), *payload, Source::change).error().message,
            "invalid length 2, expected 1 element in sequence");
  // Exactly one element fills root from the second item of the payload.
  EXPECT_TRUE(read_array_fields(record, out, elements.subspan(1, 1), *payload, Source::change).has_value());
  EXPECT_EQ(out.root, "managed");
}

// A variant is either its name as a string or an object with exactly one key, the name, whose
// value is null.
TEST(ReadEnumeration, TakesAStringOrAOneKeyObjectWithNull) {
  using ShadeCodec = EnumerationOf<Shade, visit_shade>;
  using ToneCodec = EnumerationOf<Tone, visit_tone>;
  const auto read_shade = [](std::string_view json) { return read_value<ShadeCodec>(*parse_json(json), Source::argument); };
  const auto read_tone = [](std::string_view json) { return read_value<ToneCodec>(*parse_json(json), Source::argument); };
  EXPECT_EQ(read_shade(R"("dark")"), Shade::dark);
  EXPECT_EQ(read_shade(R"({"light":null})"), Shade::light);
  EXPECT_EQ(read_tone(R"("high")"), Tone::high);
  const std::pair<std::string_view, std::string_view> shade_failures[] = {
      {R"("Dark")", "unknown variant `Dark`, expected `light` or `dark`"},
      {R"({"dark":true})", "invalid type: boolean `true`, expected unit"},
      {R"({"pdf":1})", "unknown variant `pdf`, expected `light` or `dark`"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"light":null,"dark":null})", "invalid value: map, expected map with a single key"},
      {"1", "invalid type: integer `1`, expected string or map"},
      {"null", "invalid type: null, expected string or map"},
      {R"(["dark"])", "invalid type: sequence, expected string or map"},
  };
  for (const auto& [json, message] : shade_failures) {
    SCOPED_TRACE(json);
    EXPECT_THAT(read_shade(json), FailsWith(message));
  }
  // Two names are listed as "`a` or `b`"; three or more are listed as "one of" with commas.
  EXPECT_THAT(read_tone(R"("loud")"), FailsWith("unknown variant `loud`, expected one of `low`, `mid`, `high`"));
}

}  // namespace
}  // namespace penwick::json
