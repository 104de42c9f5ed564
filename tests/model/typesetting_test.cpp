/*
 * Tests the typesetting records: Stored, the saved styles tied to a revision, written compact or
 * pretty and read back, and its token, the content_revision digest of the compact bytes. It also
 * covers Styles read from an argument, WordStyle filled from defaults, and the compact writers for
 * Typesetting and PreparedPreview. sample_stored and sample_bytes are paired fixtures: the second
 * is exactly what write_stored must produce for the first, which gives the token check its
 * meaning.
 */
#include "model/typesetting.hpp"
#include "parsed_value.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/command_arguments.hpp"
#include "json/reader.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::model {

using namespace json;

namespace {

using testing::FailsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// This revision is shared by sample_stored and the literal in sample_bytes, and the two must stay
// equal.
const std::string revision(64, 'a');

Stored sample_stored() {
  return {revision, {{StyleKind::align, {{0, 12, 1.0}}}, {StyleKind::size, {{0, 12, 22.0}}}}, true};
}

// Kinds appear in rank order, size before align, rather than in byte or insertion order. Integral
// values are written with ".0", and titleLine appears only because it is true.
constexpr std::string_view sample_bytes =
    R"({"revision":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",)"
    R"("styles":{"size":[{"from":0,"to":12,"value":22.0}],"align":[{"from":0,"to":12,"value":1.0}]},)"
    R"("titleLine":true})";

// The full rank order is size, leading, gap, width, indent, align. An empty list is still written
// as [], bands keep their given order even when from exceeds to, and a false titleLine is omitted.
TEST(Stored, IsWrittenInItsExactCompactBytesWithKindsInRankOrder) {
  EXPECT_EQ(write_stored(sample_stored()), sample_bytes);
  Stored every_kind{"r", {}, false};
  for (StyleKind kind : {StyleKind::indent, StyleKind::align, StyleKind::leading, StyleKind::size, StyleKind::width,
                         StyleKind::gap}) {
    // operator[] inserts each kind with an empty band list.
    every_kind.styles[kind] = {};
  }
  every_kind.styles[StyleKind::leading] = {{3, 1, 1.5}, {0, 2, 18}};
  EXPECT_EQ(write_stored(every_kind),
            R"({"revision":"r","styles":{"size":[],"leading":[{"from":3,"to":1,"value":1.5},)"
            R"({"from":0,"to":2,"value":18.0}],"gap":[],"width":[],"indent":[],"align":[]}})");
  EXPECT_EQ(write_stored({"\"\n", {}, false}), R"({"revision":"\"\n","styles":{}})");
}

// Because the token digests the written bytes, any read that yields an equal Stored gives the same
// token, whatever its key order, spacing, band form or integer values. Flipping titleLine changes
// the token.
TEST(Stored, TokenIsTheDigestOfTheCompactBytesAndSurvivesARoundTrip) {
  const std::string token = typesetting_token(sample_stored());
  EXPECT_EQ(token, text::content_revision(sample_bytes));
  EXPECT_EQ(token.size(), 64u);

  // Read back in another key and kind order with white space: same bytes.
  auto read = read_stored(
      "{ \"titleLine\": true, \"styles\": {\"align\": [[0, 12, 1]], \"size\": [{\"value\": 22, \"to\": 12, "
      "\"from\": 0}]},\n \"revision\": \"" + revision + "\" }");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, sample_stored());
  EXPECT_EQ(typesetting_token(*read), token);

  Stored untitled = sample_stored();
  untitled.title_line = false;
  EXPECT_NE(typesetting_token(untitled), token);
  EXPECT_THAT(write_stored(untitled), Not(HasSubstr("titleLine")));
  // The omitted titleLine reads back as false, so the value survives a round trip.
  EXPECT_EQ(read_stored(write_stored(untitled)), untitled);
}

// depth is the indentation the value already stands at. The opening brace is not indented, members
// sit two spaces per level one deeper (six spaces for depth 2), and the closing brace sits at
// depth itself (four spaces). Empty lists stay on one line.
TEST(Stored, IsWrittenPrettyAtTheIndentationWhereItStands) {
  Stored stored{"r", {{StyleKind::gap, {}}, {StyleKind::align, {{0, 5, 2}}}, {StyleKind::size, {{1, 4, 18.5}}}},
                false};
  EXPECT_EQ(write_stored_pretty(stored, 2),
            "{\n"
            "      \"revision\": \"r\",\n"
            "      \"styles\": {\n"
            "        \"size\": [\n"
            "          {\n"
            "            \"from\": 1,\n"
            "            \"to\": 4,\n"
            "            \"value\": 18.5\n"
            "          }\n"
            "        ],\n"
            "        \"gap\": [],\n"
            "        \"align\": [\n"
            "          {\n"
            "            \"from\": 0,\n"
            "            \"to\": 5,\n"
            "            \"value\": 2.0\n"
            "          }\n"
            "        ]\n"
            "      }\n"
            "    }");
  stored.title_line = true;
  // titleLine is written last, after the styles object.
  EXPECT_THAT(write_stored_pretty(stored, 0), HasSubstr("\n  },\n  \"titleLine\": true\n}"));
}

// The array form is revision, styles, then an optional titleLine. A repeated kind keeps its last
// list, and an unknown key such as "x" is ignored.
TEST(Stored, ReadsTheArrayFormAndKeepsTheLastListOfARepeatedKind) {
  EXPECT_EQ(read_stored(R"(["r", {}])"), (Stored{"r", {}, false}));
  EXPECT_EQ(read_stored(R"(["r", {"gap": []}, true])"), (Stored{"r", {{StyleKind::gap, {}}}, true}));
  EXPECT_EQ(read_stored(R"({"revision":"r","styles":{"size":[[0,1,2]],"gap":[],"size":[[5,6,7]]},"x":{}})"),
            (Stored{"r", {{StyleKind::size, {{5, 6, 7.0}}}, {StyleKind::gap, {}}}, false}));
}

// read_stored reads raw text, so every failure carries its line and column. A fourth band element
// is reported as trailing characters, not as a length error.
TEST(Stored, ReportsTheFirstFailureWithItsPlace) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"titleLine":true})", "missing field `revision` at line 1 column 18"},
      {R"({"revision":"r"})", "missing field `styles` at line 1 column 16"},
      {R"({"revision":"r","styles":{},"revision":"s"})", "duplicate field `revision` at line 1 column 29"},
      {R"(["r"])", "invalid length 1, expected struct Stored with 3 elements at line 1 column 5"},
      {R"(["r",{},false,1])", "trailing characters at line 1 column 15"},
      {R"({"revision":"r","styles":[]})", "invalid type: sequence, expected a map at line 1 column 26"},
      {R"({"revision":"r","styles":{"gap":{}}})", "invalid type: map, expected a sequence at line 1 column 33"},
      {R"({"revision":"r","styles":{"color":[]}})",
       "unknown variant `color`, expected one of `size`, `leading`, `gap`, `width`, `indent`, `align` at line 1 "
       "column 27"},
      {R"({"revision":"r","styles":{"size":[[0,5]]}})",
       "invalid length 2, expected struct Band with 3 elements at line 1 column 39"},
      {R"({"revision":"r","styles":{"size":[[0,5,1,2]]}})", "trailing characters at line 1 column 42"},
      {R"({"revision":"r","styles":{"size":[{"from":-1,"to":5,"value":1}]}})",
       "invalid value: integer `-1`, expected usize at line 1 column 43"},
      {R"({"revision":"r","styles":{"size":[{"from":0,"to":5,"from":1,"value":1}]}})",
       "duplicate field `from` at line 1 column 52"},
      {R"({"revision":"r","styles":{"size":[{"from":0,"value":1}]}})", "missing field `to` at line 1 column 54"},
      {R"({"revision":"r","styles":{},"titleLine":null})",
       "invalid type: null, expected a boolean at line 1 column 41"},
  };
  for (const auto& [json, message] : cases) {
    SCOPED_TRACE(json);
    EXPECT_THAT(read_stored(json), FailsWith(message));
  }
}

// Each kind name maps to its band list. Bands come as objects or three-element arrays, with
// integer values turned into doubles.
TEST(Styles, AreReadFromAnArgumentInByteOrderOfTheKinds) {
  EXPECT_EQ(styles_from_value(parsed_value(R"({"width":[{"from":9,"to":2,"value":640}],"align":[[0,3,3]]})")),
            (Styles{{StyleKind::width, {{9, 2, 640.0}}}, {StyleKind::align, {{0, 3, 3.0}}}}));
  const std::pair<std::string_view, std::string_view> cases[] = {
      // "align" sorts before "size", so its fault is the one reported.
      {R"({"size":[[0,1,"x"]],"align":[[0,1]]})", "invalid length 2, expected struct Band with 3 elements"},
      {R"({"size":[[0,1,1,1]]})", "invalid length 4, expected fewer elements in array"},
      {R"({"size":[[0.0,1,1]]})", "invalid type: floating point `0.0`, expected usize"},
      {R"({"Size":[]})",
       "unknown variant `Size`, expected one of `size`, `leading`, `gap`, `width`, `indent`, `align`"},
      {R"({"gap":null})", "invalid type: null, expected a sequence"},
      {"[]", "invalid type: sequence, expected a map"},
  };
  for (const auto& [json, message] : cases) {
    SCOPED_TRACE(json);
    EXPECT_THAT(styles_from_value(parsed_value(json)), FailsWith(message));
  }
  // Through read_argument with StylesCodec, the same message gains the key and command prefix.
  EXPECT_THAT(read_argument<StylesCodec>(parsed_value(R"({"styles":{"x":[]}})"), "save_typesetting", "styles"),
              FailsWith("invalid args `styles` for command `save_typesetting`: unknown variant `x`, expected one of "
                        "`size`, `leading`, `gap`, `width`, `indent`, `align`"));
}

// Defaults start with left alignment and size 19, and missing keys or a shorter array keep them.
// align may be a string or a one-key map with a null value, integers such as 20 become doubles,
// and unknown keys like "color" are ignored.
TEST(WordStyle, StartsFromItsDefaultsAndReadsPresentKeys) {
  const WordStyle defaults{Align::left, 19.0, 1.85, 0.0, 720.0, 0.0};
  EXPECT_EQ(word_style_from_value(parsed_value("{}")), defaults);
  EXPECT_EQ(word_style_from_value(parsed_value("[]")), defaults);
  WordStyle centred = defaults;
  centred.align = Align::center;
  centred.size = 20.0;
  EXPECT_EQ(word_style_from_value(parsed_value(R"(["center", 20])")), centred);
  EXPECT_EQ(word_style_from_value(parsed_value(R"({"size":20,"color":1,"align":{"center":null}})")), centred);
  EXPECT_EQ(word_style_from_value(parsed_value(R"(["justify",12.5,2,8,600,32])")),
            (WordStyle{Align::justify, 12.5, 2.0, 8.0, 600.0, 32.0}));
}

// A present key must hold a valid value even though an absent one is fine. Align names are
// case-sensitive, and "align" sorts before "size", so it is checked first. Six elements is the
// longest array accepted.
TEST(WordStyle, RefusesPresentKeysWithoutAValidValue) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"[20]", "invalid type: integer `20`, expected string or map"},
      {R"({"size":"20"})", "invalid type: string \"20\", expected f64"},
      {R"({"indent":null})", "invalid type: null, expected f64"},
      {R"({"align":null})", "invalid type: null, expected string or map"},
      {R"({"align":"Center","size":"x"})",
       "unknown variant `Center`, expected one of `left`, `center`, `right`, `justify`"},
      {R"({"align":{"left":1}})", "invalid type: integer `1`, expected unit"},
      {R"(["left",1,2,3,4,5,6])", "invalid length 7, expected fewer elements in array"},
      {"\"left\"", "invalid type: string \"left\", expected struct WordStyle"},
  };
  for (const auto& [json, message] : cases) {
    SCOPED_TRACE(json);
    EXPECT_THAT(word_style_from_value(parsed_value(json)), FailsWith(message));
  }
}

// Only the Optional wrapper lets null or absence read as no value, so the required style refuses
// null.
TEST(WordStyle, LayoutIsOptionalButStyleIsNot) {
  using Layout = Optional<RecordOf<WordStyle>>;
  EXPECT_EQ(read_argument<Layout>(parsed_value(R"({"layout":null})"), "export_text", "layout"), std::nullopt);
  EXPECT_EQ(read_argument<Layout>(parsed_value("{}"), "export_text", "layout"), std::nullopt);
  EXPECT_THAT(read_argument<RecordOf<WordStyle>>(parsed_value(R"({"style":null})"), "prepare_word", "style"),
              FailsWith("invalid args `style` for command `prepare_word`: invalid type: null, expected struct "
                        "WordStyle"));
}

// Unlike write_stored, every key is written: token as null when absent, and titleLine even when
// false.
TEST(Typesetting, IsWrittenCompactWithEveryKey) {
  EXPECT_EQ(write_typesetting({}), R"({"styles":{},"token":null,"titleLine":false})");
  EXPECT_EQ(write_typesetting({{{StyleKind::indent, {{0, 4, 2}}}, {StyleKind::size, {}}}, "t0", true}),
            R"({"styles":{"size":[],"indent":[{"from":0,"to":4,"value":2.0}]},"token":"t0","titleLine":true})");
}

// Values are in written order: width, height, marginX, marginY, eight sizes, eight heights, gap,
// indent.
Geometry sample_geometry() {
  return {595.5, 842, 72, 64.25, {30, 26, 22, 20, 18, 16, 14, 12}, {48, 40, 36, 34, 33.3, 30, 26, 22}, 6, 32};
}

TEST(PreparedPreview, WritesTheGeometryInItsOrderAndNotFiniteNumbersAsNull) {
  JsonWriter out;
  write_geometry(sample_geometry(), out);
  // write_geometry appends to a JsonWriter, and finish is called on the moved writer to take its
  // text.
  EXPECT_EQ(std::move(out).finish(),
            R"({"width":595.5,"height":842.0,"marginX":72.0,"marginY":64.25,)"
            R"("sizes":[30.0,26.0,22.0,20.0,18.0,16.0,14.0,12.0],)"
            R"("heights":[48.0,40.0,36.0,34.0,33.3,30.0,26.0,22.0],"gap":6.0,"indent":32.0})");

  // Non-finite doubles, infinity and NaN alike, are written as null, while the integer starts keep
  // the 64-bit maximum exactly.
  Geometry odd{};
  odd.margin_y = std::numeric_limits<double>::infinity();
  odd.sizes[7] = std::nan("");
  const PreparedPreview preview{{0, 1.5, std::nan(""), -2}, odd, {0, 18446744073709551615u}};
  EXPECT_EQ(write_prepared_preview(preview),
            R"({"flow":[0.0,1.5,null,-2.0],"geometry":{"width":0.0,"height":0.0,"marginX":0.0,"marginY":null,)"
            R"("sizes":[0.0,0.0,0.0,0.0,0.0,0.0,0.0,null],"heights":[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],)"
            R"("gap":0.0,"indent":0.0},"starts":[0,18446744073709551615]})");
  // A default preview still writes every key, with empty arrays and a zeroed geometry.
  EXPECT_EQ(write_prepared_preview({}),
            R"({"flow":[],"geometry":{"width":0.0,"height":0.0,"marginX":0.0,"marginY":0.0,)"
            R"("sizes":[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],"heights":[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],)"
            R"("gap":0.0,"indent":0.0},"starts":[]})");
}

}  // namespace
}  // namespace penwick::model
