// The heading scan: fenced code blocks first, then the Markdown heading
// pattern, then the chapter line pattern.
#include <algorithm>
#include <cstdint>
#include <string>

#include "outline/heading_scanner.hpp"
#include "outline/outline.hpp"
#include "outline/patterns.hpp"

namespace penwick::outline {
namespace {

// A line of at most three spaces, then three or more backticks or tildes.
struct Fence {
  char mark = 0;
  std::size_t run = 0;
  std::string_view rest;  // the text after the run
};

std::optional<Fence> fence_of(std::string_view line) {
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string_view::npos || indent > 3) return std::nullopt;
  const char mark = line[indent];
  if (mark != '`' && mark != '~') return std::nullopt;
  const std::size_t end = std::min(line.find_first_not_of(mark, indent), line.size());
  if (end - indent < 3) return std::nullopt;
  return Fence{mark, end - indent, line.substr(end)};
}

// Group 2 of a Markdown heading without a closing run of "#" that stands
// apart from the text or is all there is.
std::string markdown_title(std::string_view rest) {
  std::string_view title = trim_end(rest);
  const std::size_t last_kept = title.find_last_not_of('#');
  if (last_kept == std::string_view::npos) {
    title = {};
  } else if (last_kept + 1 < title.size() && (title[last_kept] == ' ' || title[last_kept] == '\t')) {
    title = title.substr(0, last_kept + 1);
  }
  title = text::trim_white_space(title);
  return std::string(title.empty() ? untitled_heading : title);
}

std::optional<model::Heading> heading_of(const Line& line) {
  if (auto markdown = heading_pattern().find(line.text)) {
    const auto level = static_cast<std::uint8_t>(markdown->groups[1].size());
    return model::Heading{line.from, line.number, level, markdown_title(markdown->groups[2])};
  }
  if (auto chapter = chapter_line_pattern().find(line.text)) {
    const std::uint8_t level = is_volume_word(chapter->groups[1]) ? 1 : 2;
    return model::Heading{line.from, line.number, level, std::string(text::trim_white_space(line.text))};
  }
  return std::nullopt;
}

}  // namespace

void HeadingScanner::scan(const Line& line) {
  if (const auto fence = fence_of(line.text)) {
    if (!block_) {
      // A backtick after a run of backticks makes the line inline code.
      const bool inline_code = fence->mark == '`' && fence->rest.find('`') != std::string_view::npos;
      if (!inline_code) block_ = Block{fence->mark, fence->run};
    } else if (fence->mark == block_->mark && fence->run >= block_->run &&
               text::trim_white_space(fence->rest).empty()) {
      block_.reset();
    }
    return;
  }
  if (block_) return;
  if (auto heading = heading_of(line)) headings_.push_back(std::move(*heading));
}

std::vector<model::Heading> scan_headings(std::string_view text) {
  HeadingScanner scanner;
  for_each_line(text, [&](const Line& line) { scanner.scan(line); });
  return scanner.take();
}

}  // namespace penwick::outline
