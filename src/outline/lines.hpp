// Walking the lines of a normalised text: each line without its "\n", its
// number from 1 and its start in UTF-16 code units, kept as a running total.
// A final "\n" starts no further line; the empty text has none.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/utf8.hpp"

namespace penwick::outline {

struct Line {
  std::string_view text;
  std::size_t number = 0;
  std::size_t from = 0;
};

// Calls `visit(const Line&)` for each line in order and answers the text's
// length in UTF-16 code units.
template <typename Visit>
std::size_t for_each_line(std::string_view text, Visit&& visit) {
  Line line;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    line.text = text.substr(start, end - start);
    ++line.number;
    visit(static_cast<const Line&>(line));
    line.from += text::utf16_units(line.text) + (newline == std::string_view::npos ? 0 : 1);
    start = end + 1;
  }
  return line.from;
}

// `text` without the Unicode white space at its end, or at its start.
[[nodiscard]] inline std::string_view trim_end(std::string_view text) {
  const std::string_view kept = text::trim_white_space(text);
  return text.substr(0, kept.empty() ? 0 : kept.data() - text.data() + kept.size());
}
[[nodiscard]] inline std::string_view trim_start(std::string_view text) {
  const std::string_view kept = text::trim_white_space(text);
  return kept.empty() ? std::string_view() : text.substr(kept.data() - text.data());
}

}  // namespace penwick::outline
