// UTF-8 validation with the byte index of the first bad sequence, and the
// small decoding helpers the text code shares. Pure code: no system calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "errors/errors.hpp"

namespace penwick::platform {

// Empty when `bytes` is valid UTF-8. Otherwise the first bad sequence, its
// length measured by the maximal-subpart rule: surrogates, overlong forms and
// values above U+10FFFF are invalid.
[[nodiscard]] std::optional<errors::Utf8Error> validate_utf8(std::string_view bytes);

// Decodes the scalar value that starts at `offset` of valid UTF-8 and moves
// `offset` past it.
[[nodiscard]] char32_t next_code_point(std::string_view valid_utf8, std::size_t& offset);

// The number of UTF-16 code units the scalar value takes (2 above U+FFFF).
[[nodiscard]] constexpr std::size_t utf16_length(char32_t c) { return c > 0xFFFF ? 2 : 1; }

// The number of bytes of the UTF-8 sequence whose lead byte is `lead`.
[[nodiscard]] constexpr std::size_t utf8_sequence_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The Unicode White_Space property.
[[nodiscard]] bool is_white_space(char32_t c);

}  // namespace penwick::platform
