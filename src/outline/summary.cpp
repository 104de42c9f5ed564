/*
 * Builds a text's summary in one pass over its lines. Every line goes to the heading scanner.
 * Lines are tried for a title until one gives non-empty text. The word count comes from the word
 * pattern over the whole text.
 */
#include <algorithm>

#include "outline/heading_scanner.hpp"
#include "outline/outline.hpp"
#include "outline/patterns.hpp"

namespace penwick::outline {
namespace {

constexpr std::size_t title_characters = 96;

// The first non-blank line, without the "#"s it starts with, when anything
// is left of it.
std::string_view title_of(std::string_view line) {
  const std::string_view trimmed = text::trim_white_space(line);
  // A line of only "#"s makes find_first_not_of return npos; min clamps it to the size, so substr
  // gives an empty view instead of throwing.
  const std::size_t text_start = std::min(trimmed.find_first_not_of('#'), trimmed.size());
  return text::first_code_points(trim_start(trimmed.substr(text_start)), title_characters);
}

}  // namespace

model::Summary summarize_text(std::string_view text) {
  model::Summary summary;
  HeadingScanner scanner;
  bool titled = false;
  summary.units = for_each_line(text, [&](const Line& line) {
    scanner.scan(line);
    // Once a title is found, later lines still reach the scanner but are no longer tried as
    // titles.
    if (titled) return;
    const std::string_view title = title_of(line.text);
    titled = !title.empty();
    summary.title = title;
  });
  summary.headings = scanner.take();
  summary.words = word_pattern().count(text);
  return summary;
}

}  // namespace penwick::outline
