#include "search/pdf_printed_lines.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>

namespace penwick::search::pdf {
namespace {

// The engine's hyphenation marker.
constexpr char32_t hyphenation_marker = 0x0002;

// Two characters stand on one printed line when their bands overlap by more
// than this part of the shorter one: a raised footnote mark overlaps its
// line by most of its height, two lines set tight by a sliver. (Likewise
// across a column, of the narrower glyph.)
constexpr double shared_band = 0.25;

// A character that holds a place in the page's lines: found in the page,
// with a cell that lies within the page. Lying within takes some width and
// height: a colour emoji's cell can have no height.
bool holds_a_place(const Character& c, const Box& page) { return has_cell(c) && lies_within(c.loose, page); }

// Whether two characters share a band across the page: their ems overlap.
bool share_a_band(const Character& left, const Character& right) {
  const Box left_band = em_box(left);
  const Box right_band = em_box(right);
  const double overlap = std::min(left_band.top, right_band.top) - std::max(left_band.bottom, right_band.bottom);
  return overlap > shared_band * std::min(height(left_band), height(right_band));
}

// Whether `right` goes on from `left` along a column, as the glyphs of a
// line turned on its side in a margin do: their cells side by side across,
// and apart along the column by less than the type's size (a word space).
bool continues_a_column(const Character& left, const Character& right) {
  const double left_width = left.loose.right - left.loose.left;
  const double right_width = right.loose.right - right.loose.left;
  const double across = std::min(left.loose.right, right.loose.right) - std::max(left.loose.left, right.loose.left);
  const double apart = std::max(left.loose.bottom, right.loose.bottom) - std::min(left.loose.top, right.loose.top);
  return across > shared_band * std::min(left_width, right_width) && apart < std::max(left_width, right_width);
}

Character made_up_line_end(char16_t code, const Character& after) {
  Character c = made_up_space(after.loose.right, after.y);
  c.code = code;
  return c;
}

// What the engine put between two characters of one printed line: a line
// end of its there splits the line, and becomes a space unless the second
// character follows on from the first with no room for one; the rest stays.
void append_within_line(std::vector<Character>& lines, std::span<const Character> between, const Character& left,
                        const Character& right) {
  bool split = false;
  bool spaced = false;
  for (const Character& c : between) {
    if (is_line_end(c)) {
      split = true;
      continue;
    }
    spaced = spaced || is_space(c);
    lines.push_back(c);
  }
  const bool follows_on = left.x < right.x && !needs_space(left, right, height(right.loose));
  if (split && !spaced && !follows_on) lines.push_back(made_up_space(left.loose.right, left.y));
}

// What the engine put between the last character of a printed line and the
// first of the next: the spaces and line ends it made up go, the rest stays
// on the line it ends, and one line end follows; none after a word
// hyphenated at the end of the line, whose halves the engine joins.
void append_line_break(std::vector<Character>& lines, std::span<const Character> between, const Character& last) {
  std::ranges::copy_if(between, std::back_inserter(lines), [](const Character& c) { return !c.made_up; });
  if (last.code == hyphenation_marker) return;
  lines.push_back(made_up_line_end(u'\r', last));
  lines.push_back(made_up_line_end(u'\n', last));
}

}  // namespace

std::vector<Character> in_printed_lines(const std::vector<Character>& characters, const Box& page) {
  std::vector<Character> lines;
  lines.reserve(characters.size());
  const Character* previous = nullptr;  // the last character that holds a place
  std::size_t after_previous = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const Character& c = characters[i];
    if (!holds_a_place(c, page)) continue;
    const std::span<const Character> between(characters.begin() + static_cast<std::ptrdiff_t>(after_previous),
                                             characters.begin() + static_cast<std::ptrdiff_t>(i));
    if (previous == nullptr) {
      lines.insert(lines.end(), between.begin(), between.end());
    } else if (share_a_band(*previous, c) ||
               (std::ranges::none_of(between, is_line_end) && continues_a_column(*previous, c))) {
      append_within_line(lines, between, *previous, c);
    } else {
      append_line_break(lines, between, *previous);
    }
    lines.push_back(c);
    previous = &c;
    after_previous = i + 1;
  }
  lines.insert(lines.end(), characters.begin() + static_cast<std::ptrdiff_t>(after_previous), characters.end());
  return lines;
}

}  // namespace penwick::search::pdf
