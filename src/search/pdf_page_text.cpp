// Sections: the text of spans the engine dropped, putting displaced pieces
// back into the gaps of their line, taking out the spaces nobody drew where
// the page leaves no word break, then reading the characters within the
// page the way the engine reads them, in the page's printed lines
// (pdf_printed_lines.hpp) or columns (pdf_columns.hpp).
#include "search/pdf_page_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

#include "search/blocks.hpp"
#include "search/pdf_columns.hpp"
#include "search/pdf_printed_lines.hpp"
#include "search/pdf_scripts.hpp"
#include "text/utf8.hpp"

namespace penwick::search::pdf {
namespace {

// Where a span's text goes: the engine's space within this part of the
// span's height of the span's start.
double slack_of(const Box& box) { return std::max(stray * height(box), 0.5); }

constexpr double least_extent = 0.01;

constexpr std::string_view utf16_big_endian_mark = "\xFE\xFF";

}  // namespace

std::optional<std::u16string> text_string(std::string_view bytes) {
  if (bytes.starts_with(utf16_big_endian_mark)) {
    bytes.remove_prefix(utf16_big_endian_mark.size());
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]));
    }
    return units;
  }
  if (bytes.starts_with(text::byte_order_mark)) {
    bytes.remove_prefix(text::byte_order_mark.size());
    if (text::validate_utf8(bytes)) return std::nullopt;
    std::u16string units;
    for (std::size_t offset = 0; offset < bytes.size();) text::append_utf16(units, text::next_code_point(bytes, offset));
    return units;
  }
  if (std::ranges::any_of(bytes, [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; })) return std::nullopt;
  return std::u16string(bytes.begin(), bytes.end());
}

std::vector<Character> with_span_texts(std::vector<Character> characters, std::span<const SpanText> spans) {
  for (const SpanText& span : spans) {
    const double slack = slack_of(span.bounds);
    const auto at = std::ranges::find_if(characters, [&](const Character& c) {
      return is_made_up_space(c) && std::abs(c.x - span.bounds.left) <= slack && c.y >= span.bounds.bottom - slack &&
             c.y <= span.bounds.top + slack;
    });
    if (at == characters.end() || span.text.empty()) continue;
    const double baseline = at->y;
    // The span's glyphs may have no ink (a space): its text is drawn there all
    // the same, taking no more room on the line than they do.
    Box drawn = span.bounds;
    drawn.right = std::max(drawn.right, drawn.left + least_extent);
    drawn.top = std::max(drawn.top, drawn.bottom + least_extent);
    std::vector<Character> text;
    for (const char16_t unit : span.text) text.push_back({unit, false, drawn, span.bounds, drawn.left, baseline});
    characters.insert(characters.erase(at), text.begin(), text.end());
  }
  return characters;
}

namespace {

// `c` lies on the baseline of `left` and `right`, after the one and before
// the other, and overlaps neither's cell.
bool fits_between(const Character& left, const Character& c, const Character& right) {
  const double tolerance = slack(c);
  return on_baseline_of(c, left) && on_baseline_of(c, right) && left.x < c.x && c.x < right.x &&
         left.loose.right <= c.loose.left + tolerance && c.loose.right <= right.loose.left + tolerance;
}

// Letters of the scripts written from right to left, by UTF-16 unit: Hebrew
// to the Arabic extensions, their presentation forms, and the high
// surrogates of the right-to-left blocks beyond the Basic Multilingual Plane.
bool is_right_to_left(char32_t unit) {
  return (unit >= 0x0590 && unit <= 0x08FF) || (unit >= 0xFB1D && unit <= 0xFDFF) || (unit >= 0xFE70 && unit <= 0xFEFC) ||
         unit == 0xD802 || unit == 0xD803 || unit == 0xD83A || unit == 0xD83B;
}

// The characters with a cell at both sides of a gap in a line.
struct Gap {
  std::size_t left;
  std::size_t right;
};

std::optional<std::size_t> last_with_cell(const std::vector<Character>& line) {
  for (std::size_t i = line.size(); i > 0; --i) {
    if (has_cell(line[i - 1])) return i - 1;
  }
  return std::nullopt;
}

// The gap between two neighbouring characters of `line` that `c` fits into,
// when `c` starts before the last character with a cell.
std::optional<Gap> gap_behind(const std::vector<Character>& line, const Character& c) {
  const auto last = last_with_cell(line);
  if (!has_cell(c) || !last || line[*last].x <= c.x + slack(c)) return std::nullopt;
  std::optional<std::size_t> previous;
  for (std::size_t i = 0; i <= *last; ++i) {
    if (!has_cell(line[i])) continue;
    if (previous && fits_between(line[*previous], c, line[i])) return Gap{*previous, i};
    previous = i;
  }
  return std::nullopt;
}

// Puts `piece` into `gap` of `line`, among what lies between the gap's two
// characters by position. The spaces the engine made for the gap go, since
// the piece is what the gap was left for; a side where the piece leaves room
// for a space gets one.
void put_into_gap(std::vector<Character>& line, const Gap& gap, const std::vector<Character>& piece) {
  const auto first = line.begin() + static_cast<std::ptrdiff_t>(gap.left) + 1;
  const auto last = line.begin() + static_cast<std::ptrdiff_t>(gap.right);
  std::vector<Character> between;
  std::copy_if(first, last, std::back_inserter(between), [](const Character& c) { return !is_made_up_space(c); });
  const auto after_piece = std::stable_partition(between.begin(), between.end(),
                                                 [&](const Character& c) { return c.x <= piece.front().x; });
  const std::size_t piece_at = static_cast<std::size_t>(after_piece - between.begin());
  const Character& before = piece_at > 0 ? between[piece_at - 1] : line[gap.left];
  const Character& after = piece_at < between.size() ? between[piece_at] : line[gap.right];

  const Character& piece_start = piece.front();
  Character piece_end = piece_start;
  for (const Character& c : piece) piece_end.loose.right = std::max(piece_end.loose.right, c.loose.right);
  const double cell_height = height(piece_start.loose);
  std::vector<Character> placed;
  if (needs_space(before, piece_start, cell_height)) placed.push_back(made_up_space(before.loose.right, piece_start.y));
  placed.insert(placed.end(), piece.begin(), piece.end());
  if (needs_space(piece_end, after, cell_height)) placed.push_back(made_up_space(piece_end.loose.right, piece_start.y));
  between.insert(between.begin() + static_cast<std::ptrdiff_t>(piece_at), placed.begin(), placed.end());
  line.insert(line.erase(first, last), between.begin(), between.end());
}

// The engine makes a space where the ink of two neighbours leaves a gap,
// also after a full-width punctuation mark whose cell fills the gap; such a
// space goes where the neighbours' cells touch on one baseline.
bool cells_touch(const Character& left, const Character& right) {
  return right.loose.left - left.loose.right <= touching * height(right.loose);
}

std::vector<Character> without_spaces_in_no_room(std::vector<Character> line) {
  std::optional<std::size_t> previous;  // the last character with a cell
  std::vector<std::size_t> idle;         // made-up spaces since then
  std::vector<bool> dropped(line.size(), false);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Character& c = line[i];
    if (is_made_up_space(c)) {
      idle.push_back(i);
      continue;
    }
    if (!has_cell(c)) continue;
    if (previous && !idle.empty()) {
      const Character& left = line[*previous];
      const bool in_order = on_baseline_of(c, left) && left.x < c.x;
      if (in_order && !is_space(left) && !is_space(c) && cells_touch(left, c)) {
        for (const std::size_t space : idle) dropped[space] = true;
      }
    }
    idle.clear();
    previous = i;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!dropped[i]) line[kept++] = line[i];
  }
  line.resize(kept);
  return line;
}

// One line of the engine (no line ends inside), with every piece that
// steps back into a gap of what comes before it put into that gap; a piece
// that fits no gap stays where the engine put it. The spaces the engine
// made for its jumps back to the pieces go; where a piece left, the
// characters around the place it left get a space if there is room for one.
std::vector<Character> with_pieces_in_place(std::span<const Character> line) {
  if (std::ranges::any_of(line, [](const Character& c) { return is_right_to_left(c.code); })) {
    return {line.begin(), line.end()};
  }
  std::vector<Character> placed;
  placed.reserve(line.size());
  bool moved = false;
  bool after_piece = false;
  for (std::size_t i = 0; i < line.size();) {
    const Character& c = line[i];
    const auto gap = gap_behind(placed, c);
    if (!gap) {
      if (after_piece && has_cell(c)) {
        const auto last = last_with_cell(placed);
        if (last && !is_space(placed.back()) && needs_space(placed[*last], c, height(c.loose))) {
          placed.push_back(made_up_space(placed[*last].loose.right, c.y));
        }
        after_piece = false;
      }
      placed.push_back(line[i++]);
      continue;
    }
    std::vector<Character> piece{line[i++]};
    while (i < line.size() && has_cell(line[i]) && fits_between(placed[gap->left], line[i], placed[gap->right])) {
      piece.push_back(line[i++]);
    }
    while (is_made_up_space(placed.back())) placed.pop_back();
    put_into_gap(placed, *gap, piece);
    moved = true;
    after_piece = true;
  }
  if (moved) {
    while (!placed.empty() && is_made_up_space(placed.back())) placed.pop_back();
  }
  return without_spaces_in_no_room(std::move(placed));
}

// Whether the engine's line [first, last) holds nothing to repair: no
// character steps back, and no made-up space stands between touching cells.
bool in_place(std::span<const Character> line) {
  const Character* previous = nullptr;  // the last character with a cell
  bool space_since = false;
  for (const Character& c : line) {
    if (is_made_up_space(c)) space_since = true;
    if (!has_cell(c)) continue;
    if (previous != nullptr) {
      if (previous->x > c.x + slack(c)) return false;
      if (space_since && on_baseline_of(c, *previous) && cells_touch(*previous, c)) return false;
    }
    previous = &c;
    space_since = false;
  }
  return true;
}

// Calls `visit` with each line of the engine's list (what lies between two
// line ends) and the line end after it, none after the last.
template <typename Visit>
void for_each_line(std::span<const Character> characters, Visit visit) {
  std::size_t first = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (!is_line_end(characters[i])) continue;
    visit(characters.subspan(first, i - first), &characters[i]);
    first = i + 1;
  }
  visit(characters.subspan(first), nullptr);
}

// The engine's list with each line replaced by what `repair` appends for it.
template <typename Repair>
std::vector<Character> on_every_line(const std::vector<Character>& characters, Repair repair) {
  std::vector<Character> result;
  result.reserve(characters.size());
  for_each_line(characters, [&](std::span<const Character> line, const Character* line_end) {
    repair(line, result);
    if (line_end != nullptr) result.push_back(*line_end);
  });
  return result;
}

void append_with_pieces_in_place(std::span<const Character> line, std::vector<Character>& result) {
  if (in_place(line)) {
    result.insert(result.end(), line.begin(), line.end());
    return;
  }
  const std::vector<Character> placed = with_pieces_in_place(line);
  result.insert(result.end(), placed.begin(), placed.end());
}

// The type's height at a gap: the larger size of its two characters.
// Their cells are no measure of it: producers record one type's cells from
// 1.0 to 1.45 em tall, a mark's ink can make its cell taller, and a Chinese
// character whose ink sits low (一) may get a lower one. The taller cell
// serves where the engine gives no size.
double type_height_at(const Character& left, const Character& right) {
  if (left.size > 0 && right.size > 0) return std::max(left.size, right.size);
  return std::max(height(left.loose), height(right.loose));
}

// Whether the made-up spaces between `left` and `right` stand in the gap an
// export leaves between Chinese and Latin, in a line spaced apart by
// `spacing`.
bool is_automatic_gap(const Character& left, char32_t left_code, const Character& right, char32_t right_code,
                      std::optional<double> spacing) {
  if (!is_chinese_beside_latin(left_code, right_code)) return false;
  if (!has_cell(left) || !has_cell(right)) return true;
  return right.loose.left - left.loose.right <= widest_automatic_gap(spacing.value_or(0)) * type_height_at(left, right);
}

// The gap between two cells on one baseline, in parts of the type's height;
// none for cells out of reading order.
std::optional<double> relative_gap(const Character& left, const Character& right) {
  if (!has_cell(left) || !has_cell(right) || !on_baseline_of(right, left) || left.x >= right.x) return std::nullopt;
  return (right.loose.left - left.loose.right) / type_height_at(left, right);
}

// The gaps between neighbouring characters of `line` that `pair`, in parts
// of the type's height. A space drawn between two characters makes no pair
// of them, and a line written from top to bottom has no neighbours on one
// baseline.
template <typename Pair>
std::vector<double> gaps_between(std::span<const Character> line, Pair pair) {
  std::vector<double> gaps;
  const Character* previous = nullptr;  // the last character with a cell, since a drawn space
  for (const Character& c : line) {
    if (!c.made_up && is_space(c)) {
      previous = nullptr;
      continue;
    }
    if (!has_cell(c)) continue;
    if (previous != nullptr && pair(previous->code, c.code)) {
      if (const auto gap = relative_gap(*previous, c)) gaps.push_back(*gap);
    }
    previous = &c;
  }
  return gaps;
}

// Two neighbours that are both `of`.
auto both(bool (*of)(char32_t)) {
  return [of](char32_t left, char32_t right) { return of(left) && of(right); };
}

// The characters whose gaps show a line's spacing: Han characters, Latin
// letters and digits (punctuation is set with gaps of its own).
bool shows_spacing(char32_t c) { return is_han(c) || is_latin_letter_or_digit(c); }

// A Han character beside a Han character, a Latin letter or a digit.
bool beside_han(char32_t left, char32_t right) {
  return shows_spacing(left) && shows_spacing(right) && (is_han(left) || is_han(right));
}

// A mark beside a word shows the spacing of the word; two marks side by
// side may stand apart by a space of their own (* * *, ～ ～ ～).
bool beside_a_word(char32_t left, char32_t right) { return shows_spacing(left) || shows_spacing(right); }

// A Han character beside a character of Chinese text, a Han character or a
// mark of it: Chinese sets no space before or after its marks.
bool within_chinese(char32_t left, char32_t right) {
  return is_chinese(left) && is_chinese(right) && (is_han(left) || is_han(right));
}

// Fewer pairs than this tell too little of a line's spacing: the gaps
// beside the digit of 第2章 are the spacing and the gap an export leaves
// between Chinese and Latin together.
constexpr std::size_t least_pairs_for_spacing = 3;

// The spacing some gaps show: their median; none for a line set tight, or
// without such gaps.
std::optional<double> spacing_shown(std::vector<double> gaps) {
  if (gaps.empty()) return std::nullopt;
  const double spacing = median(std::move(gaps));
  if (spacing <= touching) return std::nullopt;
  return spacing;
}

// What a line adds between its characters when justification stretches it
// or its letters are spaced. A line of Chinese justified to its width
// stretches at its Chinese characters only, so its Latin words, set tight,
// can outnumber them: beside Chinese, the spacing is that between the
// line's neighbouring Han characters (han_spacing); between Latin letters
// and digits, that of its Latin words (latin_spacing).
struct LineSpacing {
  std::optional<double> chinese;
  std::optional<double> latin;
  // Between other characters, and where one script shows too little: the
  // median gap between the line's neighbouring Han characters, Latin
  // letters and digits; in a line of fewer such pairs, between a mark and
  // its word (a line of marks and few letters, 真的!? 是); in a line of fewer
  // such gaps still, between its Han characters and their Chinese
  // neighbours (a heading of three, 第一章, or （一）); in a line without,
  // that of the page's Chinese lines (page_spacing): marks alone, or set
  // apart beside a word (* * * 完 * * *), show none of their own. Never
  // between two Latin words alone, whose gap is a word's.
  std::optional<double> any;
};

// Fewer gaps than this may all hold a word space: a single one may (章|雨 of
// 第4章 雨); of two, the narrower is taken.
constexpr std::size_t least_gaps_past_a_word_space = 2;

// The spacing of the page's Chinese lines, those with pairs enough of Han
// characters to show their own: the median over them, none for a page set
// tight or without such lines.
std::optional<double> page_spacing(std::span<const Character> characters) {
  std::vector<double> spacings;
  for_each_line(characters, [&](std::span<const Character> line, const Character*) {
    std::vector<double> gaps = gaps_between(line, both(is_han));
    if (gaps.size() >= least_gaps_past_a_word_space) spacings.push_back(spacing_shown(std::move(gaps)).value_or(0));
  });
  return spacing_shown(std::move(spacings));
}

// Whether the gap of a line's single Han pair is wider than every other gap
// of the line, as a word space makes it, by more than the producer's
// rounding of positions.
bool is_widest_gap(std::span<const Character> line, double pair_gap) {
  const std::vector<double> others =
      gaps_between(line, [](char32_t left, char32_t right) { return !is_han(left) || !is_han(right); });
  return !others.empty() && pair_gap > std::ranges::min(others) + touching;
}

// The spacing beside Chinese: the median gap between the line's
// neighbouring Han characters alone. The gaps beside its Latin letters and
// digits hold an export's gap on top of the spacing and never stand in
// for it (第1章 雨夜, whose two Han pairs show no spacing). A single pair
// shows the spacing where its gap is no wider than the line's others (风起
// of 第7章 风起 spaced apart); wider, it may hold a word space (第4章 雨),
// and the page's Chinese lines show the spacing. A line without a pair
// takes the spacing elsewhere (`otherwise`).
std::optional<double> han_spacing(std::span<const Character> line, std::optional<double> otherwise,
                                  std::optional<double> page) {
  std::vector<double> gaps = gaps_between(line, both(is_han));
  if (gaps.empty()) return otherwise;
  if (gaps.size() < least_gaps_past_a_word_space && is_widest_gap(line, gaps.front())) return page;
  return spacing_shown(std::move(gaps));
}

// The gaps between a line's Latin letters and digits that lie within its
// words, where it shows words: its gaps in order of width, up to the widest
// step from one to the next where that step holds a space, the gaps beyond
// it being word spaces. None where no step holds a space: the gaps are
// alike, all within words or all between them. The widest step, not the
// first, since letter-spaced type set to whole points makes the gaps within
// words stray.
std::vector<double> gaps_within_words(std::vector<double> gaps) {
  std::ranges::sort(gaps);
  std::size_t beyond_widest_step = 0;
  double widest_step = 0;
  for (std::size_t i = 1; i < gaps.size(); ++i) {
    if (gaps[i] - gaps[i - 1] > widest_step) {
      widest_step = gaps[i] - gaps[i - 1];
      beyond_widest_step = i;
    }
  }
  if (beyond_widest_step == 0 || !holds_a_space(gaps[beyond_widest_step], gaps[beyond_widest_step - 1])) return {};
  gaps.resize(beyond_widest_step);
  return gaps;
}

// The spacing between a line's Latin letters and digits: that within its
// words of two letters or more, however many single letters and digits
// spaced one by one stand between them ("Call 5 5 5 1 2 3 4 now"). Where
// the gaps are alike, single letters and digits, each gap a word space,
// look as a word whose letters are spaced: the gaps beside the line's Han
// characters tell which, showing the spacing ("密码是 4 7 1 9", and "第 1 2
// 章" spaced out, whose gaps are all the spacing); a line without them
// takes its own gaps for the spacing where it has enough, so that "A B C D"
// reads as a word.
std::optional<double> latin_spacing(std::span<const Character> line, std::optional<double> otherwise) {
  std::vector<double> gaps = gaps_between(line, both(is_latin_letter_or_digit));
  std::vector<double> within_words = gaps_within_words(gaps);
  if (!within_words.empty()) return spacing_shown(std::move(within_words));
  std::vector<double> beside_chinese = gaps_between(line, beside_han);
  if (beside_chinese.size() >= least_gaps_past_a_word_space) return spacing_shown(std::move(beside_chinese));
  return gaps.size() < least_pairs_for_spacing ? otherwise : spacing_shown(std::move(gaps));
}

LineSpacing spacing_of(std::span<const Character> line, std::optional<double> page) {
  std::vector<double> gaps = gaps_between(line, both(shows_spacing));
  if (gaps.size() < least_pairs_for_spacing) gaps = gaps_between(line, beside_a_word);
  if (gaps.size() < least_pairs_for_spacing) gaps = gaps_between(line, within_chinese);
  const std::optional<double> any = gaps.empty() ? page : spacing_shown(std::move(gaps));
  return {han_spacing(line, any, page), latin_spacing(line, any), any};
}

// The spacing of the line at a gap between `left` and `right`.
std::optional<double> spacing_between(const LineSpacing& spacing, char32_t left, char32_t right) {
  if (is_chinese(left) || is_chinese(right)) return spacing.chinese;
  if (is_latin_letter_or_digit(left) && is_latin_letter_or_digit(right)) return spacing.latin;
  return spacing.any;
}

// How many characters the glyph at the end of `characters` draws: the
// engine gives each character of a ligature (two em dashes joined in one
// long dash) the ligature's whole cell, and both units of a character
// beyond the Basic Multilingual Plane its one cell.
std::size_t characters_of_last_glyph(std::span<const Character> characters) {
  const Character& last = characters.back();
  std::size_t count = 0;
  for (auto c = characters.rbegin(); c != characters.rend(); ++c) {
    const bool same_glyph = c->x == last.x && c->y == last.y && c->loose.left == last.loose.left &&
                            c->loose.right == last.loose.right;
    if (!same_glyph) break;
    if (!text::is_low_surrogate(c->code)) ++count;
  }
  return count;
}

// Whether the made-up spaces between `left` and `right` stand in a gap
// that holds no space beyond the line's own spacing there, between
// two printed characters of any kind ("第 1 2 章" is "第12章" spaced out,
// "长 · 河" is "长·河", "1 :" is "1:"). A line spread to its full width
// spreads the spacing after each character a ligature draws, so the gap
// after a ligature of n characters may be n times as wide. A word break is
// wider by a space, and the spacing comes at both sides of it; what
// letter-spaced type positions to whole points, or a glyph's cell only as
// wide as its ink, makes a gap stray by less.
bool is_spacing_gap(std::span<const Character> before, const Character& right, std::optional<double> spacing) {
  const Character& left = before.back();
  if (!spacing) return false;
  const auto gap = relative_gap(left, right);
  return gap && !holds_a_space(*gap, static_cast<double>(characters_of_last_glyph(before)) * *spacing);
}

// Full-width marks that close what comes before them. Chinese text sets no
// space before them, but the engine makes one up where such a mark hangs
// past the margin of a justified line, apart from its line's last character.
bool is_closing_mark(char32_t c) {
  static constexpr std::u32string_view marks = U"，。、；：？！）」』》〉】〕";
  return marks.find(c) != std::u32string_view::npos;
}

bool is_closing_mark_after(const Character& left, const Character& right, char32_t right_code) {
  return is_closing_mark(right_code) && relative_gap(left, right).has_value();
}

// Whether the made-up spaces between the last character of `before` and
// `right` (both found in the page) stand where the page shows no space. A
// space the page draws beside them, an ideographic one too, is the space
// itself. A writer's export leaves a small gap between Chinese and a Latin
// letter or digit without drawing a space, and a justified or
// letter-spaced line leaves its spacing between every two characters; the
// space the engine makes up for such a gap would split "第1章" or "第7章"
// so that no chapter pattern knows it, and a stretched line's words. Nor
// does a space stand before a closing mark.
bool shows_no_space(std::span<const Character> before, char32_t left_code, const Character& right,
                    char32_t right_code, const LineSpacing& spacing) {
  const Character& left = before.back();
  if (is_space(left) || is_space(right)) return true;
  const std::optional<double> spacing_here = spacing_between(spacing, left_code, right_code);
  return is_closing_mark_after(left, right, right_code) ||
         is_automatic_gap(left, left_code, right, right_code, spacing_here) ||
         is_spacing_gap(before, right, spacing_here);
}

// The line without the made-up spaces that stand where the page shows none,
// on a page whose Chinese lines are spaced by `page` (page_spacing). Spaces
// the page draws are found, not made up, and stay.
void append_without_spaces_in_closed_gaps(std::span<const Character> line, std::optional<double> page,
                                          std::vector<Character>& result) {
  const LineSpacing spacing = spacing_of(line, page);
  const std::size_t line_start = result.size();
  for (std::size_t i = 0; i < line.size();) {
    if (!is_made_up_space(line[i])) {
      result.push_back(line[i++]);
      continue;
    }
    std::size_t after = i;
    while (after < line.size() && is_made_up_space(line[after])) ++after;
    if (result.size() > line_start && after < line.size() && !result.back().made_up && !line[after].made_up) {
      const std::span<const Character> before(result.begin() + static_cast<std::ptrdiff_t>(line_start), result.end());
      if (shows_no_space(before, code_point_ending_at(before, before.size()), line[after],
                         code_point_starting_at(line, after), spacing)) {
        i = after;
        continue;
      }
    }
    while (i < after) result.push_back(line[i++]);
  }
}

// Control characters are no text: the hyphenation marker, and the codes the
// engine gives for glyphs that have no text.
bool is_text(char32_t c) { return (c >= 0x20 && c != 0x7F) || c == u'\t'; }

// The engine's reading of a rectangle: the characters within it in list
// order, a line end between two of them breaking the line; a space made up
// or outside it is kept after a character within it.
std::u16string text_within(const std::vector<Character>& characters, const Box& page) {
  std::u16string text;
  bool after_character = false;
  bool line_ended = false;
  for (const Character& c : characters) {
    if (lies_within(c.box, page)) {
      if (line_ended && !text.empty()) text += u"\r\n";
      after_character = true;
      line_ended = false;
      if (is_text(c.code)) text::append_utf16(text, c.code);
    } else if (is_line_end(c)) {
      after_character = false;
      line_ended = true;
    } else if (c.code == u' ') {
      if (after_character) text += u' ';
      after_character = false;
    } else {
      after_character = false;
    }
  }
  return text;
}

}  // namespace

// A page set from top to bottom keeps the engine's lines, its columns: they
// are no bands across the page.
std::u16string page_text(const std::vector<Character>& characters, const Box& page) {
  const std::vector<Character> lines =
      is_set_vertically(characters) ? in_printed_columns(characters) : in_printed_lines(characters, page);
  const std::vector<Character> placed = on_every_line(lines, append_with_pieces_in_place);
  const std::optional<double> spacing = page_spacing(placed);
  return text_within(on_every_line(placed,
                                   [&](std::span<const Character> line, std::vector<Character>& result) {
                                     append_without_spaces_in_closed_gaps(line, spacing, result);
                                   }),
                     page);
}

}  // namespace penwick::search::pdf
