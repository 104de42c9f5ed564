// The scripts of a PDF page's characters, as far as the spaces between them
// depend on them: Chinese beside a Latin letter or digit. Internal to the
// search module.
#pragma once

#include <cstddef>
#include <span>

#include "search/pdf_characters.hpp"

namespace penwick::search::pdf {

// Chinese text: Han characters and the punctuation of its blocks (CJK
// symbols and punctuation, vertical and compatibility forms, the
// full-width marks other than letters and digits).
[[nodiscard]] bool is_chinese(char32_t c);

// ASCII letters and digits, and the accented Latin letters.
[[nodiscard]] bool is_latin_letter_or_digit(char32_t c);

[[nodiscard]] bool is_chinese_beside_latin(char32_t left, char32_t right);

// The code point that ends just before `end`, or starts at `start`, of the
// engine's list, whose entries are UTF-16 units.
[[nodiscard]] char32_t code_point_ending_at(std::span<const Character> characters, std::size_t end);
[[nodiscard]] char32_t code_point_starting_at(std::span<const Character> characters, std::size_t start);

// The widest gap, in parts of the type's size, that a writer's export
// leaves between Chinese and a Latin letter or digit where it means no
// space, in a line or column whose characters are spaced apart by
// `spacing` (zero for none). The gap is about a quarter of the type's size,
// a little more in a justified line; a wider one, as between a title and
// its page number in a table of contents, is a space. The spacing comes on
// top of it; up to twice the spacing is taken as such a gap, since a word
// space there is wider still: it takes the spacing at both its sides.
[[nodiscard]] double widest_automatic_gap(double spacing);

}  // namespace penwick::search::pdf
