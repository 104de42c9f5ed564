// UTF-8 validation with the byte index of the first bad sequence, the one
// encoder of scalar values, and the small decoding helpers the text code
// shares. Pure code: no system calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "errors/errors.hpp"

namespace penwick::text {

// U+FEFF as UTF-8: a byte-order mark at the start of a file.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Empty when `bytes` is valid UTF-8. Otherwise the first bad sequence, its
// length measured by the maximal-subpart rule: surrogates, overlong forms and
// values above U+10FFFF are invalid.
[[nodiscard]] std::optional<errors::Utf8Error> validate_utf8(std::string_view bytes);

// `bytes` with every bad sequence replaced by U+FFFD, so that text from the
// disk can always be shown, hashed or written as JSON.
[[nodiscard]] std::string replace_invalid_utf8(std::string_view bytes);

// Decodes the scalar value that starts at `offset` of valid UTF-8 and moves
// `offset` past it.
[[nodiscard]] char32_t next_code_point(std::string_view valid_utf8, std::size_t& offset);

// Appends the UTF-8 form of the scalar value `c` (not a surrogate, at most
// U+10FFFF).
void append_utf8(std::string& out, char32_t c);

// The number of UTF-16 code units of the character whose UTF-8 sequence
// begins with `lead`: 2 for the four-byte sequences (above U+FFFF), else 1.
[[nodiscard]] constexpr std::size_t utf16_length_of_lead(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

// Appends the UTF-16 form of the scalar value `c` (a surrogate pair above
// U+FFFF).
void append_utf16(std::u16string& out, char32_t c);

[[nodiscard]] constexpr bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
[[nodiscard]] constexpr bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The scalar value of a surrogate pair.
[[nodiscard]] constexpr char32_t from_surrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// UTF-16 from another program as UTF-8; a surrogate without its partner
// becomes U+FFFD.
[[nodiscard]] std::string utf8_from_utf16(std::u16string_view units);

// The UTF-16 length of valid UTF-8: the unit of the editor's positions, the
// style bands, search hits and headings.
[[nodiscard]] std::size_t utf16_units(std::string_view valid_utf8);

// The number of bytes of the UTF-8 sequence whose lead byte is `lead`.
[[nodiscard]] constexpr std::size_t utf8_sequence_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The Unicode White_Space property.
[[nodiscard]] bool is_white_space(char32_t c);

// `text` (valid UTF-8) without the characters at both ends for which
// `trimmed` holds.
template <typename Predicate>
[[nodiscard]] std::string_view trim_code_points(std::string_view text, Predicate trimmed) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t start = offset;
    if (trimmed(next_code_point(text, offset))) continue;
    if (begin > start) begin = start;
    end = offset;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

// The first `count` scalar values of valid UTF-8 `text` (all of it when
// shorter).
[[nodiscard]] inline std::string_view first_code_points(std::string_view text, std::size_t count) {
  std::size_t offset = 0;
  for (; offset < text.size() && count > 0; --count) {
    offset += utf8_sequence_length(static_cast<unsigned char>(text[offset]));
  }
  return text.substr(0, offset);
}

[[nodiscard]] inline std::string_view trim_white_space(std::string_view text) {
  return trim_code_points(text, is_white_space);
}

}  // namespace penwick::text
