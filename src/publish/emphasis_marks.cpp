// Sections: what the two readers see around a mark, one line's characters
// and their stretches of emphasis, where each stretch's marks go, and the
// stretches that the rule of three keeps from closing.
//
// The readers: the editor's CommonMark parser opens "*" emphasis at a run of
// marks that is left-flanking (not followed by a blank, and not followed by
// punctuation unless a blank or punctuation precedes it) and closes it at a
// right-flanking run; it sees a character outside the Basic Multilingual
// Plane as a letter. A run that can both open and close does not pair with
// another when their lengths add up to a multiple of three (unless both are
// one). The export's scanner only asks for a non-blank on the inner side.
// Stretches are written one after the other, never nested; where two meet
// their marks form one run, which closes the first and opens the second.
#include "publish/emphasis_marks.hpp"

#include <unicode/uchar.h>

#include <vector>

#include "text/utf8.hpp"

namespace penwick::publish {
namespace {

enum class Kind { blank, punctuation, other };

constexpr int bold_bit = 2;
constexpr int italic_bit = 1;

// The editor's blanks (its pattern's white space, U+FEFF among them) and the
// scanner's (the White_Space property), together.
bool is_blank(char32_t c) { return text::is_white_space(c) || c == 0xFEFF; }

// The editor's punctuation: Unicode punctuation and symbols, and "|".
bool is_punctuation(char32_t c) {
  return c == '|' || (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

Kind kind_of(char32_t c) {
  if (is_blank(c)) return Kind::blank;
  // The editor looks at one UTF-16 unit, half of such a character: a letter.
  if (c > 0xFFFF) return Kind::other;
  return is_punctuation(c) ? Kind::punctuation : Kind::other;
}

struct Character {
  std::size_t start;  // bytes of the line
  std::size_t end;
  Kind kind;
  int emphasis;  // bold_bit | italic_bit
};

// Around the point before character `at` of a line; a line's edges read as blanks.
class Line {
 public:
  explicit Line(std::vector<Character> characters) : characters_(std::move(characters)) {}

  [[nodiscard]] std::vector<Character>& characters() { return characters_; }
  [[nodiscard]] std::size_t size() const { return characters_.size(); }

  [[nodiscard]] Kind kind_at(std::size_t at) const { return at < size() ? characters_[at].kind : Kind::blank; }

  // Marks here open: left-flanking.
  [[nodiscard]] bool opens_at(std::size_t at) const {
    const Kind after = kind_at(at);
    return after != Kind::blank && (after != Kind::punctuation || kind_at_before(at) != Kind::other);
  }
  // Marks here close: right-flanking.
  [[nodiscard]] bool closes_at(std::size_t at) const {
    const Kind before = kind_at_before(at);
    return before != Kind::blank && (before != Kind::punctuation || kind_at(at) != Kind::other);
  }

 private:
  [[nodiscard]] Kind kind_at_before(std::size_t at) const { return at > 0 ? characters_[at - 1].kind : Kind::blank; }

  std::vector<Character> characters_;
};

// A stretch of characters [first, last) of one emphasis, and where its marks go.
struct Stretch {
  std::size_t first;
  std::size_t last;
  int emphasis;
  std::size_t open = 0;
  std::size_t close = 0;
  [[nodiscard]] bool marked() const { return open < close; }
  [[nodiscard]] std::size_t marks() const { return emphasis == (bold_bit | italic_bit) ? 3 : emphasis == bold_bit ? 2 : 1; }
};

std::vector<Stretch> stretches_of(const std::vector<Character>& characters) {
  std::vector<Stretch> stretches;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const int emphasis = characters[i].emphasis;
    if (emphasis == 0) continue;
    if (!stretches.empty() && stretches.back().last == i && stretches.back().emphasis == emphasis) {
      stretches.back().last = i + 1;
    } else {
      stretches.push_back({i, i + 1, emphasis});
    }
  }
  return stretches;
}

// The opening marks move right past blanks, and where a punctuation mark
// keeps them from opening, past all the punctuation and blanks there; the
// closing marks move left likewise.
void place(Stretch& stretch, const Line& line) {
  std::size_t open = stretch.first;
  std::size_t close = stretch.last;
  while (open < close && !line.opens_at(open)) {
    if (line.kind_at(open) == Kind::blank) {
      ++open;
      continue;
    }
    while (open < close && line.kind_at(open) != Kind::other) ++open;
  }
  while (close > open && !line.closes_at(close)) {
    if (line.kind_at(close - 1) == Kind::blank) {
      --close;
      continue;
    }
    while (close > open && line.kind_at(close - 1) != Kind::other) --close;
  }
  stretch.open = open;
  stretch.close = close;
}

// A stretch whose closing run would not pair with its opening run under the
// rule of three, which applies where either run can also act the other way.
// A run holds the marks of one stretch, or where two stretches meet (only
// neighbours can), the closing marks of one and the opening marks of the next.
const Stretch* unpaired(const std::vector<Stretch>& stretches, const Line& line) {
  for (std::size_t k = 0; k < stretches.size(); ++k) {
    const Stretch& s = stretches[k];
    if (!s.marked()) continue;
    std::size_t opening = s.marks();
    std::size_t closing = s.marks();
    if (k > 0 && stretches[k - 1].marked() && stretches[k - 1].close == s.open) opening += stretches[k - 1].marks();
    if (k + 1 < stretches.size() && stretches[k + 1].marked() && stretches[k + 1].open == s.close) {
      closing += stretches[k + 1].marks();
    }
    const bool either_way = line.closes_at(s.open) || line.opens_at(s.close);
    if (either_way && (opening + closing) % 3 == 0 && (opening % 3 != 0 || closing % 3 != 0)) return &s;
  }
  return nullptr;
}

// The stretches with their marks placed so that each pairs; a stretch that
// cannot pair gives up its italic (only a bold-italic one meets this) and
// the line is placed again.
std::vector<Stretch> placed_stretches(Line& line) {
  for (;;) {
    std::vector<Stretch> stretches = stretches_of(line.characters());
    for (Stretch& s : stretches) place(s, line);
    const Stretch* stuck = unpaired(stretches, line);
    if (stuck == nullptr) return stretches;
    const int kept = stuck->emphasis == (bold_bit | italic_bit) ? bold_bit : 0;
    for (std::size_t i = stuck->first; i < stuck->last; ++i) line.characters()[i].emphasis = kept;
  }
}

std::vector<Character> characters_of(std::string_view line, std::size_t line_start, std::span<const Emphasis> spans) {
  std::vector<Character> characters;
  auto span = spans.begin();
  for (std::size_t offset = 0; offset < line.size();) {
    const std::size_t start = offset;
    const char32_t c = text::next_code_point(line, offset);
    const std::size_t at = line_start + start;
    while (span != spans.end() && span->end <= at) ++span;
    int emphasis = 0;
    if (span != spans.end() && span->start <= at) {
      emphasis = (span->bold ? bold_bit : 0) | (span->italic ? italic_bit : 0);
    }
    characters.push_back({start, offset, kind_of(c), emphasis});
  }
  return characters;
}

void append_marked_line(std::string& out, std::string_view text, std::span<const Emphasis> spans, std::size_t line_start) {
  Line line(characters_of(text, line_start, spans));
  // At each point between characters, at most one stretch closes and one opens.
  std::vector<std::size_t> closing(line.size() + 1, 0);
  std::vector<std::size_t> opening(line.size() + 1, 0);
  for (const Stretch& s : placed_stretches(line)) {
    if (!s.marked()) continue;
    opening[s.open] = s.marks();
    closing[s.close] = s.marks();
  }
  for (std::size_t i = 0; i <= line.size(); ++i) {
    out.append(closing[i], '*');
    out.append(opening[i], '*');
    if (i == line.size()) break;
    const Character& c = line.characters()[i];
    out.append(text.substr(c.start, c.end - c.start));
  }
}

}  // namespace

std::string with_emphasis_marks(std::string_view text, std::span<const Emphasis> spans) {
  if (spans.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size() + spans.size() * 6);
  for (std::size_t line_start = 0;;) {
    const std::size_t line_end = text.find('\n', line_start);
    const std::string_view line = text.substr(line_start, line_end == std::string_view::npos ? text.npos : line_end - line_start);
    while (!spans.empty() && spans.front().end <= line_start) spans = spans.subspan(1);
    append_marked_line(out, line, spans, line_start);
    if (line_end == std::string_view::npos) return out;
    out += '\n';
    line_start = line_end + 1;
  }
}

}  // namespace penwick::publish
