/*
 * Checks the UTF-8 and UTF-16 helpers against known byte sequences. Validation must report where
 * the first bad sequence starts and how many bytes it covers, or, for input that ends
 * mid-sequence, only where it starts. Decoding, encoding and UTF-16 counting are checked at the
 * edges of each encoding length, and UTF-16 input is converted both with whole surrogate pairs and
 * with unpaired halves.
 */
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace penwick::text {
namespace {

// One validation case; `index` and `error_length` together tell a valid input, a bad sequence and
// an input cut off at its end apart.
struct Utf8Case {
  std::string_view name;
  std::string_view bytes;
  std::optional<std::size_t> index;          // empty: valid
  std::optional<std::size_t> error_length;  // empty with an index: incomplete
};

TEST(Utf8, ValidationReportsIndexAndLengthOfFirstBadSequence) {
  // The length counts the lead byte and any valid continuation before the bad byte: "\xE4\xB8" cut
  // by "a" gives 2. Overlong forms, surrogates and values above U+10FFFF fail at their second
  // byte, so they give 1.
  const Utf8Case cases[] = {
      {"ascii", "abc", {}, {}},
      {"han and emoji", "中文\xF0\x9F\x98\x80", {}, {}},
      {"max scalar", "\xF4\x8F\xBF\xBF", {}, {}},
      {"lone continuation", "ab\x80", 2, 1},
      {"latin-1 e acute", "caf\xE9!", 3, 1},
      {"overlong two bytes", "\xC0\xAF", 0, 1},
      {"overlong three bytes", "a\xE0\x80\x80", 1, 1},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 1},
      {"surrogate", "x\xED\xA0\x80", 1, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 1},
      {"lead F5", "\xF5\x80\x80\x80", 0, 1},
      {"three-byte cut by ascii", "\xE4\xB8" "a", 0, 2},
      {"four-byte cut by ascii", "\xF0\x9F\x98" "a", 0, 3},
      {"truncated at end", "abc\xE4\xB8", 3, {}},
      {"truncated lead at end", "abcde\xF0", 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto error = validate_utf8(c.bytes);
    // The presence of an error must match before its fields are compared.
    ASSERT_EQ(error.has_value(), c.index.has_value());
    if (!error) continue;
    EXPECT_EQ(error->valid_up_to, *c.index);
    // Compared as optionals, so an input that stops mid-sequence must report no length.
    EXPECT_EQ(error->error_length, c.error_length);
  }
}

TEST(Utf8, DecodesScalarValuesAndTellsWhiteSpace) {
  const std::string_view text = "a中\xF0\x9F\x98\x80";
  // Each call advances `offset` past the character it decodes: to 1, then 4, then 8.
  std::size_t offset = 0;
  EXPECT_EQ(next_code_point(text, offset), U'a');
  EXPECT_EQ(next_code_point(text, offset), U'中');
  EXPECT_EQ(next_code_point(text, offset), U'\U0001F600');
  EXPECT_EQ(offset, text.size());
  // One unit each for "a" and 中, two for the emoji.
  EXPECT_EQ(utf16_units(text), 4u);
  EXPECT_EQ(utf16_units(""), 0u);

  for (char32_t space : {U' ', U'\t', U'\n', U'\u3000', U'\u00A0', U'\u2028', U'\u0085'}) EXPECT_TRUE(is_white_space(space));
  // Zero width space and the byte-order mark are not white space.
  for (char32_t other : {U'a', U'中', U'\u200B', U'\uFEFF'}) EXPECT_FALSE(is_white_space(other));
}

TEST(Utf8, EncodesEachLengthAtItsBoundaries) {
  // Each pair is the first or last code point of one encoding length, from 1 to 4 bytes.
  const std::pair<char32_t, std::string_view> cases[] = {
      {U'\0', std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [code, bytes] : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(code));
    std::string encoded;
    append_utf8(encoded, code);
    EXPECT_EQ(encoded, bytes);
    std::size_t offset = 0;
    EXPECT_EQ(next_code_point(encoded, offset), code);
    std::u16string units;
    append_utf16(units, code);
    // Converting back from UTF-16 must give the same bytes; from 0x10000 upwards this goes through
    // a surrogate pair.
    EXPECT_EQ(utf8_from_utf16(units), bytes);
  }
}

TEST(Utf8, ReplacesLoneSurrogatesOfUtf16) {
  constexpr char16_t high = 0xD83D;
  constexpr char16_t low = 0xDE0A;
  // A high unit followed by a low one forms a pair; any unit without its partner, including a low
  // unit before a high one, becomes U+FFFD.
  const std::pair<std::u16string, std::string_view> cases[] = {
      {{u'笑', high, low, u'。'}, "笑😊。"},
      {{u'a', high}, "a\uFFFD"},
      {{low, u'b'}, "\uFFFDb"},
      {{low, high}, "\uFFFD\uFFFD"},
  };
  for (const auto& [units, text] : cases) EXPECT_EQ(utf8_from_utf16(units), text);
}

}  // namespace
}  // namespace penwick::text
