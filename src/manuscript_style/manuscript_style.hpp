// The small part of Markdown that the Word page and the Word document honour:
// fenced and indented code, ATX headings, thematic breaks, and "*"/"_"
// emphasis with backslash escapes and code spans. Everything else stays in the
// text as it is written.
//
// All three recognisers work on one line without its "\n", never fail and
// never copy: every text they hand back is a slice of the line given, and
// every position is a byte offset into it.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

namespace penwick::manuscript_style {

// Calls `visit(line)` for each line of `text` cut at every "\n", in order: a
// text that ends with "\n" ends with an empty line, and the empty text is one
// empty line. A visitor that answers a bool stops the walk with false.
template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
  for (std::size_t at = 0;;) {
    const std::size_t newline = text.find('\n', at);
    const std::string_view line = text.substr(at, newline == std::string_view::npos ? text.npos : newline - at);
    if constexpr (std::is_same_v<std::invoke_result_t<Visit&, std::string_view>, bool>) {
      if (!visit(line)) return;
    } else {
      visit(line);
    }
    if (newline == std::string_view::npos) return;
    at = newline + 1;
  }
}

// Fenced code carried from line to line through one document; starts closed.
struct FenceState {
  bool open = false;
  char marker = 0;          // '`' or '~' while open
  std::size_t length = 0;   // marker characters of the opening fence, at least 3
};

// What a line is. At most one of `level > 0`, `rule` and `code` holds.
struct BlockLine {
  std::string_view text;  // a heading's title, else the whole line
  int level = 0;          // 1 to 6 for an ATX heading
  bool rule = false;      // a thematic break
  bool code = false;      // literal: a fence line, inside a fence, or indented code
  bool operator==(const BlockLine&) const = default;
};

// Classifies `line` and moves `fence` on past it. Pass a document's lines in
// order with one state.
[[nodiscard]] BlockLine classify_line(std::string_view line, FenceState& fence);

struct AtxHeading {
  int level = 0;           // 0 when the line is no heading
  std::string_view title;  // the whole line when it is no heading
  bool operator==(const AtxHeading&) const = default;
};

// The heading test of `classify_line` alone, blind to fences.
[[nodiscard]] AtxHeading atx_heading(std::string_view line);

// A stretch of a scanned text with one emphasis. Matched delimiters lie
// outside every run; unmatched ones, backslashes and backticks stay inside.
struct EmphasisRun {
  std::size_t start = 0;
  std::size_t end = 0;
  bool bold = false;    // inside a pair of "**" or "__"
  bool italic = false;  // inside a pair of "*" or "_"
  bool operator==(const EmphasisRun&) const = default;
};

// The runs of `text` in order, at least one: a literal text, or one without
// any match, is the single plain run [0, size) (also [0, 0) for "").
[[nodiscard]] std::vector<EmphasisRun> emphasis_runs(std::string_view text, bool literal);

}  // namespace penwick::manuscript_style
