/*
 * Validates, repairs, decodes and encodes UTF-8 for the text code. `validate_utf8` scans lead
 * bytes, takes a fast path for plain three-byte sequences, and otherwise checks continuation
 * ranges from `lead_rule`. `replace_invalid_utf8` loops on it to splice in U+FFFD. The other
 * helpers convert scalar values between UTF-8, UTF-16 and code points, and count UTF-16 units
 * without decoding.
 */
#include "text/utf8.hpp"

#include <algorithm>

namespace penwick::text {
namespace {

// For each lead byte, how many continuation bytes follow and the allowed range of the first of
// them; later ones always span 0x80 to 0xBF.
struct LeadRule {
  std::size_t continuation_bytes;
  unsigned char second_low;   // the second byte's range narrows for some leads
  unsigned char second_high;
};

// Empty for a byte that can never start a sequence.
std::optional<LeadRule> lead_rule(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return LeadRule{1, 0x80, 0xBF};
  if (lead == 0xE0) return LeadRule{2, 0xA0, 0xBF};            // no overlongs
  if (lead == 0xED) return LeadRule{2, 0x80, 0x9F};            // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return LeadRule{2, 0x80, 0xBF};
  if (lead == 0xF0) return LeadRule{3, 0x90, 0xBF};            // no overlongs
  if (lead == 0xF4) return LeadRule{3, 0x80, 0x8F};            // nothing above U+10FFFF
  if (lead >= 0xF1 && lead <= 0xF3) return LeadRule{3, 0x80, 0xBF};
  return std::nullopt;
}

}  // namespace

std::optional<errors::Utf8Error> validate_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    if (data[i] < 0x80) {
      ++i;
      continue;
    }
    // The common three-byte case (most of the Han block) without the rule
    // lookup: a lead without narrowed ranges and two continuation bytes.
    if (i + 2 < size && data[i] >= 0xE1 && data[i] <= 0xEF && data[i] != 0xED && (data[i + 1] & 0xC0) == 0x80 &&
        (data[i + 2] & 0xC0) == 0x80) {
      i += 3;
      continue;
    }
    const auto rule = lead_rule(data[i]);
    // A byte that can never lead, such as a stray continuation byte or 0xC0, is an error of length
    // one.
    if (!rule) return errors::Utf8Error{i, 1};
    for (std::size_t k = 1; k <= rule->continuation_bytes; ++k) {
      // Input that ends mid-sequence gives no error length, which callers read as truncation
      // rather than a bad byte.
      if (i + k >= size) return errors::Utf8Error{i, std::nullopt};
      const unsigned char low = k == 1 ? rule->second_low : 0x80;
      const unsigned char high = k == 1 ? rule->second_high : 0xBF;
      // The error length `k` counts the lead and the continuation bytes accepted so far; E0 80
      // fails at `k` 1 because E0 needs A0 to BF.
      if (data[i + k] < low || data[i + k] > high) return errors::Utf8Error{i, k};
    }
    i += rule->continuation_bytes + 1;
  }
  return std::nullopt;
}

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string valid;
  while (auto error = validate_utf8(bytes)) {
    valid += bytes.substr(0, error->valid_up_to);
    valid += "\xEF\xBF\xBD";
    // With no error length the whole remainder is dropped: for "a\xC3" the error is {1, none},
    // which yields "a" and one U+FFFD and leaves nothing.
    bytes.remove_prefix(std::min(bytes.size(), error->valid_up_to + error->error_length.value_or(bytes.size())));
  }
  valid += bytes;
  return valid;
}

char32_t next_code_point(std::string_view valid_utf8, std::size_t& offset) {
  const auto lead = static_cast<unsigned char>(valid_utf8[offset]);
  const std::size_t length = utf8_sequence_length(lead);
  static constexpr unsigned char lead_mask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // `lead_mask` is indexed by the sequence length; for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) |
  // 0x29 is U+00E9.
  char32_t c = lead & lead_mask[length];
  for (std::size_t k = 1; k < length; ++k) {
    c = (c << 6) | (static_cast<unsigned char>(valid_utf8[offset + k]) & 0x3F);
  }
  offset += length;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void append_utf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // For U+1F600 the offset 0xF600 splits into 0x3D and 0x200, giving D83D DE00.
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

std::string utf8_from_utf16(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      append_utf8(text, from_surrogates(unit, units[++i]));
    } else {
      // A lone surrogate, or a high one at the very end, becomes U+FFFD; every other unit passes
      // through as itself.
      append_utf8(text, is_high_surrogate(unit) || is_low_surrogate(unit) ? U'\uFFFD' : unit);
    }
  }
  return text;
}

bool is_white_space(char32_t c) {
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  switch (c) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return false;
  }
}

std::size_t utf16_units(std::string_view valid_utf8) {
  // Only the bytes that begin a character count; no decoding is needed.
  std::size_t units = 0;
  for (char byte : valid_utf8) {
    const auto b = static_cast<unsigned char>(byte);
    // Continuation bytes are skipped, so each character is counted once, and four-byte leads count
    // two units.
    if ((b & 0xC0) != 0x80) units += utf16_length_of_lead(b);
  }
  return units;
}

}  // namespace penwick::text
