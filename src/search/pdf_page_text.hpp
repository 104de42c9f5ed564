// A page's text from the PDF engine's list of characters, as the engine's
// own text of the page's rectangle reads, with these repairs:
// - the engine's hyphenation marker (U+0002, which stands where a word was
//   hyphenated at the end of a line, the two halves already joined) and the
//   other control characters (the codes of glyphs that have no text) are
//   dropped;
// - a piece of a line that the engine put after the piece it lies inside is
//   put back where its position says, with a space at a side where it leaves
//   room for one. The engine orders the pieces of a line by where each
//   starts, so a line drawn in one piece with a gap left for an emoji of
//   another font, and the emoji drawn afterwards into the gap, reads with the
//   emoji at the end of the line. A line that holds right-to-left letters is
//   left as the engine reads it: their letters step back by nature;
// - a span of the page whose text is given apart from its glyphs (ActualText)
//   and that the engine dropped, leaving a space of its own in its place,
//   gets its text back there;
// - a space that nobody drew, the engine's or one of these repairs', goes
//   where it would stand in a narrow gap between Chinese (a Han character
//   or a punctuation mark of Chinese text) and a Latin letter or digit:
//   writers' exports leave a small gap there, which is no word break
//   ("第1章"); and in a line whose characters are spaced apart (stretched by
//   justification, or letter-spaced), where it would stand in a gap no
//   wider than the line's own spacing between two Chinese characters or
//   between Chinese and a Latin letter or digit. A line set from top to
//   bottom is left as the engine reads it.
// Internal to the search module; pure code, tested without the engine.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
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
  // The ink: empty for what is made up, and for a glyph without ink or
  // extent (a space, or a colour emoji, whose box has no height).
  Box box;
  // The glyph's whole cell: from the pen's position to where the next glyph
  // would start, from the font's descent to its ascent.
  Box loose;
  // Where the pen stood; `y` is the baseline.
  double x = 0;
  double y = 0;
};

// A span of the page whose text is given apart from its glyphs, which the
// engine did not read.
struct SpanText {
  Box bounds;
  std::u16string text;
};

// A PDF text string: UTF-16 (big-endian) or UTF-8 after their byte-order
// marks, else ASCII; none for other bytes (the document encoding beyond
// ASCII, never met for the text of emoji) or a broken string.
[[nodiscard]] std::optional<std::u16string> text_string(std::string_view bytes);

// `characters` with the text of each span in place of the space the engine
// made where the span starts; a span without such a space stays unread.
[[nodiscard]] std::vector<Character> with_span_texts(std::vector<Character> characters,
                                                     std::span<const SpanText> spans);

// The text of the characters whose boxes lie at least partly within the
// page (of `width` and `height`, from the origin), UTF-16, lines ended by
// "\r\n" as the engine ends them.
[[nodiscard]] std::u16string page_text(const std::vector<Character>& characters, double width, double height);

}  // namespace penwick::search::pdf
