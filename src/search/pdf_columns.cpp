#include "search/pdf_columns.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "search/pdf_scripts.hpp"

namespace penwick::search::pdf {
namespace {

double width(const Box& box) { return box.right - box.left; }

// Two glyphs stand in one column when they overlap across it by more than
// this part of the narrower one.
constexpr double shared_breadth = 0.25;

// The gap from `upper` down to `lower`, from em to em (em_box), in parts
// of the column's breadth (the type's size, whether a glyph stands upright
// or is turned on its side), when `lower` goes on down the column from
// `upper`; none otherwise.
std::optional<double> gap_down(const Character& upper, const Character& lower) {
  const Box upper_em = em_box(upper);
  const Box lower_em = em_box(lower);
  const double across = std::min(upper_em.right, lower_em.right) - std::max(upper_em.left, lower_em.left);
  const double breadth = std::max(width(upper_em), width(lower_em));
  const double gap = upper_em.bottom - lower_em.top;
  if (across <= shared_breadth * std::min(width(upper_em), width(lower_em)) || gap < -stray * height(lower_em)) {
    return std::nullopt;
  }
  return gap / breadth;
}

bool is_printed(const Character& c) { return has_cell(c) && !is_space(c); }

// Two printed characters of a column with what the engine put between them.
struct Step {
  std::size_t upper;  // indexes into the column
  std::size_t lower;
  double gap;
  bool chinese_beside_latin;
};

// The steps down a column from one printed character to the next with only
// what the engine made up between them; a space the page draws makes none.
std::vector<Step> steps_down(std::span<const Character> column) {
  std::vector<Step> steps;
  bool after_printed = false;
  std::size_t upper = 0;  // the last printed character
  for (std::size_t i = 0; i < column.size(); ++i) {
    const Character& c = column[i];
    if (!c.made_up && !is_printed(c)) after_printed = false;
    if (!is_printed(c)) continue;
    if (after_printed) {
      if (const auto gap = gap_down(column[upper], c)) {
        const bool mixed = is_chinese_beside_latin(code_point_ending_at(column, upper + 1), code_point_starting_at(column, i));
        steps.push_back({upper, i, *gap, mixed});
      }
    }
    upper = i;
    after_printed = true;
  }
  return steps;
}

// What a column adds between its characters: the median gap down it, none
// below zero. The gaps an export leaves between Chinese and Latin are no
// measure of it.
double spacing_of(const std::vector<Step>& steps) {
  std::vector<double> gaps;
  for (const Step& step : steps) {
    if (!step.chinese_beside_latin) gaps.push_back(step.gap);
  }
  return gaps.empty() ? 0 : std::max(median(std::move(gaps)), 0.0);
}

bool shows_space(const Step& step, double spacing) {
  if (step.chinese_beside_latin) return step.gap > widest_automatic_gap(spacing);
  return holds_a_space(step.gap, spacing);
}

// A space the column shows by a gap. It is no space of the engine's: the
// later repairs, which question only those, keep it.
Character shown_space(const Character& upper) {
  Character space = made_up_space(upper.loose.left, upper.loose.bottom);
  space.made_up = false;
  return space;
}

// One engine line of the page, its steps down a column with their gaps as
// the page shows them.
void append_column(std::span<const Character> column, std::vector<Character>& result) {
  const std::vector<Step> steps = steps_down(column);
  const double spacing = spacing_of(steps);
  std::size_t next = 0;  // what is yet to go to `result`
  for (const Step& step : steps) {
    result.insert(result.end(), column.begin() + static_cast<std::ptrdiff_t>(next),
                  column.begin() + static_cast<std::ptrdiff_t>(step.upper) + 1);
    if (shows_space(step, spacing)) result.push_back(shown_space(column[step.upper]));
    next = step.lower;
  }
  result.insert(result.end(), column.begin() + static_cast<std::ptrdiff_t>(next), column.end());
}

// The end of the engine's line that starts at `first`: its line end, or the
// end of the list.
std::size_t line_end_after(const std::vector<Character>& characters, std::size_t first) {
  std::size_t end = first;
  while (end < characters.size() && !is_line_end(characters[end])) ++end;
  return end;
}

}  // namespace

bool is_set_vertically(const std::vector<Character>& characters) {
  int down = 0;
  int along = 0;
  const Character* previous = nullptr;  // the last character with a cell on the engine's line
  for (const Character& c : characters) {
    if (is_line_end(c)) previous = nullptr;
    if (!has_cell(c)) continue;
    if (previous != nullptr) {
      if (on_baseline_of(c, *previous) && previous->x < c.x) {
        ++along;
      } else if (std::abs(c.x - previous->x) <= slack(c) && c.y < previous->y) {
        ++down;
      }
    }
    previous = &c;
  }
  return down > along;
}

std::vector<Character> in_printed_columns(const std::vector<Character>& characters) {
  std::vector<Character> columns;
  columns.reserve(characters.size());
  std::size_t first = 0;
  while (first < characters.size()) {
    const std::size_t end = line_end_after(characters, first);
    append_column(std::span(characters).subspan(first, end - first), columns);
    for (first = end; first < characters.size() && is_line_end(characters[first]); ++first) {
      columns.push_back(characters[first]);
    }
  }
  return columns;
}

}  // namespace penwick::search::pdf
