// A page's text from the PDF engine's list of characters, as the engine's
// own text of the page's rectangle reads, with two repairs:
// - the engine's hyphenation marker (U+0002, which stands where a word was
//   hyphenated at the end of a line, the two halves already joined) is
//   dropped, so the word reads whole;
// - a piece of a line that the engine put after the piece it lies inside is
//   put back where its position says. The engine orders the pieces of a
//   line by where each starts, so a line drawn in one piece with a gap left
//   for an emoji of another font, and the emoji drawn afterwards into the
//   gap, reads with the emoji at the end of the piece and a space in the
//   gap.
// Internal to the search module; pure code, tested without the engine.
#pragma once

#include <string>
#include <vector>

namespace penwick::search::pdf {

struct Box {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
};

// One entry of the engine's list. The engine gives a UTF-16 unit per entry:
// a character outside the Basic Multilingual Plane is two entries with one
// box and one origin.
struct Character {
  char32_t code = 0;
  // What the engine made up rather than found in the page: the spaces it
  // puts into wide gaps and the line ends between its lines.
  bool made_up = false;
  // Empty for what is made up, and for a glyph without ink or extent.
  Box box;
  // Where the pen stood; `y` is the baseline.
  double x = 0;
  double y = 0;
};

// The text of the characters whose boxes lie at least partly within the
// page (of `width` and `height`, from the origin), UTF-16, lines ended by
// "\r\n" as the engine ends them.
[[nodiscard]] std::u16string page_text(const std::vector<Character>& characters, double width, double height);

}  // namespace penwick::search::pdf
