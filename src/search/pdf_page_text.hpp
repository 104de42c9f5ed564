// A page's text from the PDF engine's list of characters, as the engine's
// own text of the page's rectangle reads, with these repairs:
// - on a page set in lines across, its lines are the printed lines, in the
//   engine's order: a character whose band (its em on its baseline) shares
//   that of the one before it is on that one's line, and one that does not
//   starts a line, whatever the engine's text joins or splits there (a
//   footer drawn after the body can make the engine join a run of lines
//   with spaces). A page set from top to bottom keeps the engine's line
//   breaks, and its columns their gaps as the page shows them
//   (pdf_columns.hpp);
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
//   where it would stand beside a space the page draws (an ideographic space
//   is the space itself), before a full-width closing mark (，。」 and the like),
//   or in a narrow gap between Chinese (a Han character or a punctuation mark
//   of Chinese text) and a Latin letter or digit: writers' exports leave a
//   small gap there, which is no word break ("第1章"); and in a line whose
//   characters are spaced apart (stretched by justification, or
//   letter-spaced), where it would stand in a gap that holds no room for a
//   space beyond the line's spacing there, between two printed characters of
//   any kind, punctuation included (n times the spacing after a ligature of n
//   characters), or in a gap between Chinese and a Latin letter or digit no
//   wider than twice the spacing. Beside Chinese, the spacing is the median
//   gap between the line's neighbouring Han characters alone, of two the
//   narrower (a justified line stretches at its Chinese only, and its Latin
//   words, set tight, can outnumber them; the gaps beside a Latin letter or
//   digit hold an export's gap on top of it); a single pair's gap where it
//   is no wider than the line's other gaps, and where it is the widest,
//   which a word space makes it (第4章 雨), the spacing of the page's Chinese
//   lines: the median over the page's lines of two Han pairs or more, none
//   where they are set tight. Between Latin letters and digits, the spacing
//   is the median gap within its Latin words, told from the wider gaps
//   between them, or where their gaps are all alike (single letters and
//   digits spaced one by one look as a word spaced apart), the median gap
//   beside its Han characters; elsewhere, and where a script has few such
//   pairs, between its neighbouring Han characters, Latin letters and digits
//   together, or in a line of few such, between a mark and its word, or
//   between its Han characters and their Chinese neighbours, marks of
//   Chinese text included. A line with none of these, of marks alone
//   (~ ~ ~ ~, “……”, ！！！) or of marks set apart beside a word
//   (* * * 完 * * *), shows no spacing of its own and takes that of the
//   page's Chinese lines. A wider gap, a word space with the spacing on
//   top, keeps one space. Gaps are measured in parts of the type's size. A
//   line set from top to bottom has no neighbours on one baseline for these
//   rules.
// Internal to the search module; pure code, tested without the engine.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/pdf_characters.hpp"

namespace penwick::search::pdf {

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
// page's visible box (`page`, where the characters stand), UTF-16, lines
// ended by "\r\n" as the engine ends them.
[[nodiscard]] std::u16string page_text(const std::vector<Character>& characters, const Box& page);

}  // namespace penwick::search::pdf
