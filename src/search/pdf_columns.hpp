// A page set from top to bottom: its columns, read from the PDF engine's
// list of characters. Internal to the search module; pure code, tested
// without the engine through `page_text`.
#pragma once

#include <vector>

#include "search/pdf_characters.hpp"

namespace penwick::search::pdf {

// Whether the page is set from top to bottom: more of the engine's
// neighbours on its lines step down a column than along a baseline. Such a
// page has no lines across it to find; it keeps the engine's.
[[nodiscard]] bool is_set_vertically(const std::vector<Character>& characters);

// The engine's list of a page set from top to bottom, its line ends kept,
// with each column's gaps as the page shows them. The engine makes up no
// space for a gap down a column (an ideographic space, or a word space,
// left blank), but makes one up after a mark turned on its side (a quote,
// a middle dot) that leaves none. Where a character goes on down a column
// from the one before it, the spaces the engine made up between them give
// way to one space if the gap is wider than the column's own spacing by
// room for a space, and to none otherwise. Gaps are measured between the
// characters' ems (em_box), whatever cells the producer records for them.
// Spaces the page draws stay.
[[nodiscard]] std::vector<Character> in_printed_columns(const std::vector<Character>& characters);

}  // namespace penwick::search::pdf
