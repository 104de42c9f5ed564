// The PDF engine's characters as the text of a page is rebuilt from them,
// and what is read off their cells. Internal to the search module.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "text/utf8.hpp"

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
  // The type's size up the page: the height of its em as the page shows it,
  // whatever cell the producer records for it. Zero where the engine gives
  // none, and for type turned on its side.
  double size = 0;
};

inline bool is_made_up_space(const Character& c) { return c.made_up && c.code == u' '; }
inline bool is_line_end(const Character& c) { return c.made_up && (c.code == u'\r' || c.code == u'\n'); }

inline double height(const Box& box) { return box.top - box.bottom; }

// How far a position may stray and still count as on a baseline or as not
// overlapping, relative to a cell's height, so that an italic overhang or a
// producer's rounding does not keep a piece out of its gap.
inline constexpr double stray = 0.1;

// Cells closer than this part of their height touch: no space stands
// between them. (A tight italic space can be as narrow as an eighth.)
inline constexpr double touching = 0.03;

// A gap wider than this part of a cell's height holds a space: a Latin
// space is about a quarter of it, kerning far less.
inline constexpr double room_for_space = 0.15;

// Whether a gap holds a space beyond the spacing that a line or column adds
// after each character, both in parts of the type's size.
inline bool holds_a_space(double gap, double spacing) { return gap > spacing + room_for_space; }

// How far an em reaches below its baseline: Chinese type fills its em from
// an eighth below it.
inline constexpr double em_below_baseline = 0.12;

// The room a character takes on its line or down its column: its em
// standing on its baseline, as wide as its cell. Producers record the cells
// of one type from 1.0 to 1.45 em tall, so that the cells of two lines set
// at a pitch of 1.0 em can overlap by a third, and so can those of two
// characters one below the other in a column; their ems, like their ink, do
// not overlap. A character whose size the engine does not give, as type
// turned on its side, keeps its cell.
inline Box em_box(const Character& c) {
  if (c.size <= 0) return c.loose;
  return {c.loose.left, c.y - em_below_baseline * c.size, c.loose.right, c.y + (1 - em_below_baseline) * c.size};
}

// A character that takes room on its line: found in the page, with a cell.
inline bool has_cell(const Character& c) { return !c.made_up && c.loose.left < c.loose.right; }

inline bool is_space(const Character& c) { return text::is_white_space(c.code); }

inline double slack(const Character& c) { return stray * height(c.loose); }

inline bool on_baseline_of(const Character& c, const Character& other) { return std::abs(c.y - other.y) <= slack(c); }

// A space the engine would have made at `x`.
inline Character made_up_space(double x, double y) { return {u' ', true, {x, y, x, y}, {x, y, x, y}, x, y}; }

// Whether a space stands between `left` and `right`, or room for one.
inline bool needs_space(const Character& left, const Character& right, double cell_height) {
  return !is_space(left) && !is_space(right) && right.loose.left - left.loose.right > room_for_space * cell_height;
}

// The middle of some gaps, at least one; of two, the narrower: the gaps
// that stand for word spaces are the wide ones.
inline double median(std::vector<double> gaps) {
  const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>((gaps.size() - 1) / 2);
  std::ranges::nth_element(gaps, middle);
  return *middle;
}

// Whether a box lies at least partly within the page's visible box.
inline bool lies_within(const Box& box, const Box& page) {
  return std::max(box.left, page.left) < std::min(box.right, page.right) &&
         std::max(box.bottom, page.bottom) < std::min(box.top, page.top);
}

}  // namespace penwick::search::pdf
