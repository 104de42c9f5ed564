/*
 * Tests the pure functions over style maps, in which each kind holds a list of half-open bands,
 * each band carrying a value. Validation, range lookup and the splitting of text into size runs
 * all count positions in UTF-16 units over UTF-8 text. That is why the astral character below
 * takes four bytes but only two positions, and why an edge falling between those two is either
 * refused or moved past the character. Further cases cover merging one map into another at an
 * offset, filtering a stored record by revision and validity, and digesting a record into a token.
 */
#include "typography/styles.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "text/revision.hpp"

namespace penwick::typography {
namespace {

using model::Band;
using model::StyleKind;
using model::Styles;

constexpr std::string_view astral = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units

TEST(ValidStyles, RangesMustAscendWithoutOverlapAndFitTheText) {
  const std::string ten(10, 'x');
  const std::string astral_first = std::string(astral) + "ab";  // 4 units
  struct Case {
    const char* what;
    Styles styles;
    std::string text;
    bool valid;
  };
  // Bands are half-open [from, to): touching bands share an edge without overlapping, and a band
  // may end exactly at the text's length. Order and overlap are checked within each kind, so
  // different kinds may overlap each other freely.
  const Case cases[] = {
      {"empty map", {}, "", true},
      {"kind with an empty list", {{StyleKind::gap, {}}}, "", true},
      {"any band on an empty text", {{StyleKind::size, {{0, 1, 20}}}}, "", false},
      {"touching bands", {{StyleKind::size, {{0, 5, 20}, {5, 9, 22}}}}, ten, true},
      {"overlapping bands", {{StyleKind::size, {{0, 5, 20}, {4, 9, 22}}}}, ten, false},
      {"bands out of order", {{StyleKind::size, {{5, 9, 22}, {0, 5, 20}}}}, ten, false},
      {"empty band", {{StyleKind::size, {{3, 3, 20}}}}, ten, false},
      {"backwards band", {{StyleKind::size, {{6, 3, 20}}}}, ten, false},
      {"kinds overlap each other freely", {{StyleKind::size, {{0, 5, 20}}}, {StyleKind::gap, {{2, 8, 4}}}}, ten, true},
      {"band ending at the text's length", {{StyleKind::size, {{0, 10, 20}}}}, ten, true},
      {"band ending past the text", {{StyleKind::size, {{0, 11, 20}}}}, ten, false},
      {"band far past the text", {{StyleKind::size, {{20, 30, 20}}}}, ten, false},
      {"band inside a surrogate pair", {{StyleKind::size, {{1, 3, 20}}}}, astral_first, false},
      {"band after a surrogate pair", {{StyleKind::size, {{2, 4, 20}}}}, astral_first, true},
      {"band ending inside a surrogate pair", {{StyleKind::size, {{0, 1, 20}}}}, astral_first, false},
      {"edge inside a pair found through another kind",
       {{StyleKind::size, {{0, 2, 20}}}, {StyleKind::gap, {{1, 4, 0}}}},
       astral_first,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(valid_styles(c.styles, c.text), c.valid);
  }
}

TEST(ValidStyles, ValuesMustLieWithinTheirKindsBounds) {
  const std::string text(10, 'x');
  struct Case {
    StyleKind kind;
    double value;
    bool valid;
  };
  // Bounds are inclusive at both ends: size accepts 14 and 34 but not 13.99 or 34.5. Align also
  // needs a whole number, so 1.5 fails although it lies between 0 and 3. NaN and infinity fail as
  // well.
  const Case cases[] = {
      {StyleKind::size, 14, true},       {StyleKind::size, 34, true},        {StyleKind::size, 13.99, false},
      {StyleKind::size, 34.5, false},    {StyleKind::leading, 1.3, true},    {StyleKind::leading, 2.8, true},
      {StyleKind::leading, 1.29, false}, {StyleKind::gap, 0, true},          {StyleKind::gap, 32, true},
      {StyleKind::gap, 32.5, false},     {StyleKind::width, 400, true},      {StyleKind::width, 1040, true},
      {StyleKind::width, 399, false},    {StyleKind::width, 1041, false},    {StyleKind::indent, 3, true},
      {StyleKind::indent, -0.5, false},  {StyleKind::align, 0, true},        {StyleKind::align, 3, true},
      {StyleKind::align, 1.5, false},    {StyleKind::align, 4, false},
      {StyleKind::size, std::numeric_limits<double>::quiet_NaN(), false},
      {StyleKind::width, std::numeric_limits<double>::infinity(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(model::style_kind_name(c.kind)) + " " + std::to_string(c.value));
    // Each value sits on a band [0, 4) that fits the ten-character text, so only the value decides
    // the outcome.
    EXPECT_EQ(valid_styles({{c.kind, {{0, 4, c.value}}}}, text), c.valid);
  }
}

TEST(BandsIn, AnswersTheBandsOverlappingTheRangeAsAViewIntoTheList) {
  const Styles styles{{StyleKind::size, {{0, 5, 20}, {5, 9, 22}}}};
  const std::vector<Band>& list = styles.at(StyleKind::size);

  // The range [4, 6) overlaps both [0, 5) and [5, 9). The answer points into the stored vector
  // itself, which the data pointer comparison proves.
  const auto both = bands_in(styles, StyleKind::size, 4, 6);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both.data(), list.data());

  // The range [5, 6) misses [0, 5) because bands are half-open, so the view starts at the second
  // element.
  const auto second = bands_in(styles, StyleKind::size, 5, 6);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second.data(), list.data() + 1);

  // An empty range, a reversed range, a range past the last band and a kind with no list each give
  // an empty view.
  EXPECT_TRUE(bands_in(styles, StyleKind::size, 4, 4).empty());
  EXPECT_TRUE(bands_in(styles, StyleKind::size, 6, 4).empty());
  EXPECT_TRUE(bands_in(styles, StyleKind::size, 9, 20).empty());
  EXPECT_TRUE(bands_in(styles, StyleKind::gap, 0, 9).empty());
}

TEST(BandsIn, AListOutOfOrderGivesNoInvalidView) {
  // The bands are in descending order, which valid_styles would refuse; every range must still
  // give a view no longer than the list's two elements.
  const Styles styles{{StyleKind::size, {{5, 9, 22}, {0, 2, 20}}}};
  for (std::size_t from = 0; from < 10; ++from) {
    for (std::size_t to = from + 1; to <= 10; ++to) {
      EXPECT_LE(bands_in(styles, StyleKind::size, from, to).size(), 2u);
    }
  }
}

TEST(SizeRuns, CutsTheTextAtTheEdgesOfSizeBands) {
  const std::string_view text = "abcdefghij";  // positions [10, 20)
  using Runs = std::vector<SizeRun>;
  // The text stands for source positions 10 to 20, so the band [12, 15) covers bytes 2 to 5 of the
  // view, "cde", with an unstyled run on either side.
  EXPECT_EQ(size_runs(text, 10, 10, {{StyleKind::size, {{12, 15, 20}}}}),
            (Runs{{"ab", std::nullopt}, {"cde", 20.0}, {"fghij", std::nullopt}}));
  EXPECT_EQ(size_runs(text, 10, 10, {}), (Runs{{text, std::nullopt}}));
  // Only size bands cut runs, so a gap band leaves the whole text as one unstyled run.
  EXPECT_EQ(size_runs(text, 10, 10, {{StyleKind::gap, {{12, 15, 4}}}}), (Runs{{text, std::nullopt}}));
  // An empty text gives no runs at all rather than one empty run.
  EXPECT_TRUE(size_runs("", 10, 0, {{StyleKind::size, {{0, 30, 20}}}}).empty());

  // Bands reaching past either end are clipped; touching bands leave no gap.
  EXPECT_EQ(size_runs(text, 10, 10, {{StyleKind::size, {{0, 14, 20}, {14, 30, 22}}}}),
            (Runs{{"abcd", 20.0}, {"efghij", 22.0}}));
}

TEST(SizeRuns, AnEdgeInsideASurrogatePairMovesPastTheCharacter) {
  const std::string text = "a" + std::string(astral) + "b";  // units: a=0, pair=1..2, b=3
  // The band ends at unit 2, between the pair's two units, so the first run stretches to byte 5
  // and takes "a" together with the whole four-byte character.
  const auto runs = size_runs(text, 0, 4, {{StyleKind::size, {{0, 2, 20}}}});
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (SizeRun{text.substr(0, 5), 20.0}));
  EXPECT_EQ(runs[1], (SizeRun{"b", std::nullopt}));
}

TEST(AppendShiftedStyles, MovesTheSourceBandsAndKeepsTheTargetsOrder) {
  Styles target{{StyleKind::size, {{0, 3, 18}}}};
  const Styles source{{StyleKind::size, {{0, 5, 20}}}, {StyleKind::align, {}}};
  // Source bands are shifted by 100 and appended after the target's own bands, and a kind found
  // only in the source arrives with its empty list.
  append_shifted_styles(target, source, 100);
  EXPECT_EQ(target, (Styles{{StyleKind::size, {{0, 3, 18}, {100, 105, 20}}}, {StyleKind::align, {}}}));
}

TEST(UsableStyles, TakesOnlyValidRangesOfTheCurrentRevision) {
  const std::string text = "one\ntwo";
  const std::string revision = text::content_revision(text);
  const Styles fitting{{StyleKind::size, {{0, 3, 20}}}};
  const model::Stored current{revision, fitting, true};
  EXPECT_EQ(usable_styles(current, revision, text), fitting);
  // A record saved for another revision yields no styles, even though its ranges fit the text.
  EXPECT_EQ(usable_styles(current, "another revision", text), Styles{});

  // Ranges a hand-edited manifest holds for the right revision are still refused.
  const Styles broken[] = {
      {{StyleKind::size, {{4, 7, 20}, {0, 3, 20}}}},  // out of order
      {{StyleKind::size, {{0, 5, 20}, {3, 7, 20}}}},  // overlapping
      {{StyleKind::size, {{0, 99, 20}}}},             // past the text
      {{StyleKind::size, {{0, 3, 500}}}},             // value out of bounds
  };
  // Each broken map is refused whole, giving an empty map rather than whichever of its bands are
  // valid.
  for (const Styles& styles : broken) EXPECT_EQ(usable_styles({revision, styles, true}, revision, text), Styles{});
}

TEST(TypesettingToken, IsTheDigestOfTheCompactRecordOrNone) {
  EXPECT_EQ(typesetting_token(std::nullopt), std::nullopt);
  const model::Stored record{"r", {{StyleKind::align, {{0, 12, 1}}}, {StyleKind::size, {{0, 12, 22}}}}, true};
  // The digest covers a compact JSON form: size is written before align even though the record
  // lists align first, values are written with a decimal point, and the flag is keyed titleLine.
  EXPECT_EQ(typesetting_token(record),
            text::content_revision(R"({"revision":"r","styles":{"size":[{"from":0,"to":12,"value":22.0}],)"
                                    R"("align":[{"from":0,"to":12,"value":1.0}]},"titleLine":true})"));
}

}  // namespace
}  // namespace penwick::typography
