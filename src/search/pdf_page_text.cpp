// Sections: putting displaced pieces back into the gaps of their line, then
// reading the characters within the page the way the engine reads them.
#include "search/pdf_page_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>

#include "text/utf8.hpp"

namespace penwick::search::pdf {
namespace {

constexpr char32_t hyphenation_marker = 0x0002;

bool is_empty(const Box& box) { return box.left >= box.right || box.bottom >= box.top; }
bool is_drawn(const Character& c) { return !is_empty(c.box); }
bool is_made_up_space(const Character& c) { return c.made_up && c.code == u' '; }
bool is_line_end(const Character& c) { return c.made_up && (c.code == u'\r' || c.code == u'\n'); }

// How far positions may stray and still count as one baseline or as not
// overlapping: a tenth of the character's height, so an italic overhang or
// a producer's rounding does not keep a piece out of its gap.
double slack(const Character& c) { return 0.1 * (c.box.top - c.box.bottom); }

bool on_baseline_of(const Character& c, const Character& other) { return std::abs(c.y - other.y) <= slack(c); }

// `c` lies on the baseline of `left` and `right`, after the one and before
// the other, and overlaps neither.
bool fits_between(const Character& left, const Character& c, const Character& right) {
  const double tolerance = slack(c);
  return on_baseline_of(c, left) && on_baseline_of(c, right) && left.x < c.x && c.x < right.x &&
         left.box.right <= c.box.left + tolerance && c.box.right <= right.box.left + tolerance;
}

// The drawn characters at both sides of a gap in a line.
struct Gap {
  std::size_t left;
  std::size_t right;
};

std::optional<std::size_t> last_drawn(const std::vector<Character>& line) {
  for (std::size_t i = line.size(); i > 0; --i) {
    if (is_drawn(line[i - 1])) return i - 1;
  }
  return std::nullopt;
}

// The gap between two neighbouring drawn characters of `line` that `c`
// fits into, when `c` starts before the last drawn character of the line.
std::optional<Gap> gap_behind(const std::vector<Character>& line, const Character& c) {
  const auto last = last_drawn(line);
  if (!is_drawn(c) || !last || line[*last].x <= c.x + slack(c)) return std::nullopt;
  std::optional<std::size_t> previous;
  for (std::size_t i = 0; i <= *last; ++i) {
    if (!is_drawn(line[i])) continue;
    if (previous && fits_between(line[*previous], c, line[i])) return Gap{*previous, i};
    previous = i;
  }
  return std::nullopt;
}

// Puts `piece` into `gap` of `line`, among what lies between the gap's two
// characters by position. The spaces the engine made for the gap go, since
// the piece is what the gap was left for, unless the piece leaves more than
// half of it empty.
void put_into_gap(std::vector<Character>& line, const Gap& gap, const std::vector<Character>& piece) {
  const Character& left = line[gap.left];
  const Character& right = line[gap.right];
  double piece_left = piece.front().box.left;
  double piece_right = piece.front().box.right;
  for (const Character& c : piece) {
    piece_left = std::min(piece_left, c.box.left);
    piece_right = std::max(piece_right, c.box.right);
  }
  const bool spaces_stay = piece_right - piece_left < (right.box.left - left.box.right) / 2;

  const auto first = line.begin() + static_cast<std::ptrdiff_t>(gap.left) + 1;
  const auto last = line.begin() + static_cast<std::ptrdiff_t>(gap.right);
  std::vector<Character> between;
  std::copy_if(first, last, std::back_inserter(between),
               [&](const Character& c) { return spaces_stay || !is_made_up_space(c); });
  const auto after_piece = std::stable_partition(between.begin(), between.end(),
                                                 [&](const Character& c) { return c.x <= piece.front().x; });
  between.insert(after_piece, piece.begin(), piece.end());
  line.insert(line.erase(first, last), between.begin(), between.end());
}

// One line of the engine (no line ends inside), with every piece that
// steps back into a gap of what comes before it put into that gap; a piece
// that fits no gap stays where the engine put it.
std::vector<Character> with_pieces_in_place(const std::vector<Character>& line) {
  std::vector<Character> placed;
  placed.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) {
    const auto gap = gap_behind(placed, line[i]);
    if (!gap) {
      placed.push_back(line[i++]);
      continue;
    }
    std::vector<Character> piece{line[i++]};
    while (i < line.size() && is_drawn(line[i]) && fits_between(placed[gap->left], line[i], placed[gap->right])) {
      piece.push_back(line[i++]);
    }
    put_into_gap(placed, *gap, piece);
  }
  return placed;
}

std::vector<Character> with_pieces_in_place_on_every_line(const std::vector<Character>& characters) {
  std::vector<Character> result;
  result.reserve(characters.size());
  std::vector<Character> line;
  for (const Character& c : characters) {
    if (!is_line_end(c)) {
      line.push_back(c);
      continue;
    }
    const std::vector<Character> placed = with_pieces_in_place(line);
    result.insert(result.end(), placed.begin(), placed.end());
    result.push_back(c);
    line.clear();
  }
  const std::vector<Character> placed = with_pieces_in_place(line);
  result.insert(result.end(), placed.begin(), placed.end());
  return result;
}

bool lies_within(const Box& box, double width, double height) {
  return std::max(box.left, 0.0) < std::min(box.right, width) && std::max(box.bottom, 0.0) < std::min(box.top, height);
}

// The engine's reading of a rectangle: the characters within it in list
// order; a space made up or outside it is kept after a character within it;
// anything else outside it ends a line, and the next character within it
// on another baseline starts a new one.
std::u16string text_within(const std::vector<Character>& characters, double width, double height) {
  std::u16string text;
  double line_y = 0;
  bool after_character = false;
  bool line_ended = false;
  for (const Character& c : characters) {
    if (lies_within(c.box, width, height)) {
      if (line_ended && c.y != line_y) {
        line_y = c.y;
        if (!text.empty()) text += u"\r\n";
      }
      after_character = true;
      line_ended = false;
      if (c.code != 0 && c.code != hyphenation_marker) text::append_utf16(text, c.code);
    } else if (c.code == u' ') {
      if (after_character) {
        text += u' ';
        after_character = false;
        line_ended = false;
      }
    } else {
      after_character = false;
      line_ended = true;
    }
  }
  return text;
}

}  // namespace

std::u16string page_text(const std::vector<Character>& characters, double width, double height) {
  return text_within(with_pieces_in_place_on_every_line(characters), width, height);
}

}  // namespace penwick::search::pdf
