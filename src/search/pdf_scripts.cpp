/*
 * Sorts code points into Chinese and Latin letters or digits, and rebuilds whole code points from
 * the engine's UTF-16 units on either side of a position, so callers can tell which scripts meet
 * at a gap. It also sets the widest gap beside Chinese that still means no space.
 */
#include "search/pdf_scripts.hpp"

#include <algorithm>

#include "search/blocks.hpp"
#include "text/utf8.hpp"

namespace penwick::search::pdf {

bool is_chinese(char32_t c) {
  return is_han(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE10 && c <= 0xFE1F) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
         (c >= 0xFF5B && c <= 0xFF65);
}

bool is_latin_letter_or_digit(char32_t c) {
  // 0xC0 to 0x24F runs through the accented Latin letters; 0xD7 and 0xF7, the multiplication and
  // division signs, lie among them but are not letters.
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

bool is_chinese_beside_latin(char32_t left, char32_t right) {
  return (is_chinese(left) && is_latin_letter_or_digit(right)) || (is_latin_letter_or_digit(left) && is_chinese(right));
}

// Needs end >= 1; a low surrogate with no high one before it is returned as the unit itself.
char32_t code_point_ending_at(std::span<const Character> characters, std::size_t end) {
  const char32_t last = characters[end - 1].code;
  if (text::is_low_surrogate(last) && end >= 2 && text::is_high_surrogate(characters[end - 2].code)) {
    return text::from_surrogates(characters[end - 2].code, last);
  }
  return last;
}

// Needs start < size; a high surrogate without a low one after it is returned alone.
char32_t code_point_starting_at(std::span<const Character> characters, std::size_t start) {
  const char32_t first = characters[start].code;
  if (text::is_high_surrogate(first) && start + 1 < characters.size() && text::is_low_surrogate(characters[start + 1].code)) {
    return text::from_surrogates(first, characters[start + 1].code);
  }
  return first;
}

double widest_automatic_gap(double spacing) {
  constexpr double unspaced = 0.5;
  // For example, spacing 0.3 gives 0.6 plus `touching`, or 0.5 if that sum is smaller.
  return std::max(unspaced, 2 * spacing + touching);
}

}  // namespace penwick::search::pdf
