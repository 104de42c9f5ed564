/*
 * Checks offset_map and position_to_byte against worked numbers and against byte_of_each_position,
 * a plain count from the start that needs no checkpoints. A leading byte order mark is skipped. A
 * CRLF pair counts as one position, a character above U+FFFF as two, and every other character as
 * one. Checkpoints fall at the first character boundary at least a spacing past the previous
 * checkpoint.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "errors/errors.hpp"
#include "offsets/offsets.hpp"
#include "samples.hpp"
#include "support/test_support.hpp"

namespace penwick::offsets {
namespace {

using penwick::testing::FailsWith;

using samples::bom;
using samples::emoji;

constexpr std::size_t inside_a_character = std::string::npos;

// The byte offset of every editor position, counted from the start without
// checkpoints; `inside_a_character` between the two units of one character.
std::vector<std::size_t> byte_of_each_position(std::string_view bytes) {
  std::vector<std::size_t> table;
  std::size_t i = bytes.starts_with(bom) ? bom.size() : 0;
  while (i < bytes.size()) {
    table.push_back(i);
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // Only a CR directly followed by LF is one two-byte step; a lone CR or LF takes the one-byte
    // branch.
    if (lead == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      i += 2;
    } else if (lead >= 0xF0) {
      table.push_back(inside_a_character);
      i += 4;
    } else {
      i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    }
  }
  // The end is a position too, so the table has position_length + 1 entries.
  table.push_back(i);
  return table;
}

TEST(OffsetMap, CountsOneUnitPerLineBreakAndTwoAboveTheBasicPlane) {
  struct Case {
    std::string bytes;
    std::uint64_t bom_length;
    std::uint64_t position_length;
  };
  const Case cases[] = {
      {"", 0, 0},
      {bom, 3, 0},
      {"a\r\nb", 0, 3},
      {"a\rb\n", 0, 4},
      {"\r\r\n", 0, 2},
      {"字" + emoji + "é", 0, 4},
      {bom + bom + "x", 3, 2},  // only the first mark is skipped
      {"x" + bom, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto map = offset_map(c.bytes);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->checkpoints, (std::vector<Place>{{c.bom_length, 0}}));
    EXPECT_EQ(map->bom_length, c.bom_length);
    EXPECT_EQ(map->byte_length, c.bytes.size());
    EXPECT_EQ(map->position_length, c.position_length);
  }
}

TEST(OffsetMap, RecordsCheckpointsAtTheFirstStepBoundaryPastTheSpacing) {
  std::string chinese;
  for (int i = 0; i < 3000; ++i) chinese += "字";
  // Byte 4096 falls inside a character, so the checkpoint moves to the boundary at 4098. The next
  // one is counted from there: 4098 + 4096 = 8194, whose next boundary is 8196.
  EXPECT_EQ(offset_map(chinese)->checkpoints, (std::vector<Place>{{0, 0}, {4098, 1366}, {8196, 2732}}));

  const std::string pair_across_spacing = std::string(4095, 'a') + "\r\nb";
  // Byte 4096 is the LF of the pair, so the checkpoint moves to 4097, which is position 4096.
  EXPECT_EQ(offset_map(pair_across_spacing)->checkpoints, (std::vector<Place>{{0, 0}, {4097, 4096}}));

  const std::string marked = bom + std::string(5000, 'a');
  // With a mark, the spacing is counted from byte 3.
  EXPECT_EQ(offset_map(marked)->checkpoints, (std::vector<Place>{{3, 0}, {4099, 4096}}));
}

TEST(OffsetMap, RefusesBytesThatAreNotUtf8) {
  const std::pair<std::string, errors::Utf8Error> cases[] = {
      {"ab\xFF", {2, 1}},
      {"a\xE5\xAD", {1, std::nullopt}},
      {bom + "\xED\xA0\x80", {3, 1}},  // an encoded surrogate
  };
  for (const auto& [bytes, error] : cases) EXPECT_THAT(offset_map(bytes), FailsWith(errors::utf8_error_text(error)));
}

TEST(PositionToByte, MapsPositionsAndRefusesTheMiddleOfACharacterAndThePastEnd) {
  const std::string bytes = bom + "a\r\n字" + emoji + "\rb";
  const auto map = offset_map(bytes);
  ASSERT_TRUE(map.has_value());
  // Bytes: mark 0-2, a 3, CRLF 4-5, 字 6-8, emoji 9-12, CR 13, b 14, end 15. Position 4 is the
  // emoji's second unit, and 8 is past the end.
  const std::pair<std::uint64_t, std::uint64_t> found[] = {{0, 3}, {1, 4}, {2, 6}, {3, 9}, {5, 13}, {6, 14}, {7, 15}};
  for (const auto& [position, byte] : found) EXPECT_EQ(position_to_byte(*map, bytes, position), byte) << position;
  EXPECT_THAT(position_to_byte(*map, bytes, 4), FailsWith(bad_offset));
  EXPECT_THAT(position_to_byte(*map, bytes, 8), FailsWith(bad_offset));
}

TEST(PositionToByte, AgreesWithACountFromTheStartAcrossManyCheckpoints) {
  // Lone "\r" and "\n" pieces can land side by side and form a CRLF, and later marks count as
  // characters, so both rules are exercised.
  const std::string pieces[] = {"字", "a", emoji, "\r\n", "\r", "\n", "é", bom};
  std::mt19937 random(7);
  std::string bytes = bom;
  while (bytes.size() < 40000) bytes += pieces[random() % std::size(pieces)];
  const auto map = offset_map(bytes);
  ASSERT_TRUE(map.has_value());
  ASSERT_GT(map->checkpoints.size(), 8U);
  const auto expected = byte_of_each_position(bytes);
  ASSERT_EQ(map->position_length + 1, expected.size());
  for (std::uint64_t position = 0; position < expected.size(); ++position) {
    const auto byte = position_to_byte(*map, bytes, position);
    if (expected[position] == inside_a_character) {
      ASSERT_THAT(byte, FailsWith(bad_offset)) << position;
    } else {
      ASSERT_EQ(byte, expected[position]) << position;
    }
  }
  EXPECT_THAT(position_to_byte(*map, bytes, expected.size()), FailsWith(bad_offset));
}

}  // namespace
}  // namespace penwick::offsets
