// The lines of a page as it prints them, from the PDF engine's list of
// characters. The engine's own text can join a run of printed lines with
// spaces, or split one after its first character, where the page's drawing
// order puts a footer between them. Internal to the search module; pure
// code, tested without the engine through `page_text`.
#pragma once

#include <vector>

#include "search/pdf_characters.hpp"

namespace penwick::search::pdf {

// The engine's list with its line ends where the printed lines of a page
// (its visible box) end. In the engine's order, a character
// whose band (the height its em takes, standing on its baseline, whatever
// cell the producer records) shares that of the one before it goes on that
// one's line, and one that does not starts a new line, whatever the engine
// joined or split there: two printed lines that do not overlap never share
// one, a raised footnote mark stays on its line, while ruby or a drop cap
// that shares no band with the characters the engine reads beside it makes
// a line of its own. A line the engine reads along a column
// (turned on its side in a margin) stays whole. The engine's spaces and
// line ends between two lines give way to one line end (none after a word
// hyphenated at a line's end, whose halves the engine joins); a line end of
// the engine's within a line becomes a space where the cells leave room for
// one.
[[nodiscard]] std::vector<Character> in_printed_lines(const std::vector<Character>& characters, const Box& page);

}  // namespace penwick::search::pdf
