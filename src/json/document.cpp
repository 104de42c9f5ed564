/*
 * Holds the parsed text with a sampled line index and one buffer of decoded escaped strings. The
 * constructor records, at the start of each 4096-byte stretch, how many lines end before it and
 * where its line begins, and position_of resumes counting from that mark. Decoded strings sit end
 * to end, each keeping only its end.
 */
#include "json/document.hpp"

#include <algorithm>
#include <cassert>

namespace penwick::json {

ParsedText::ParsedText(std::string text) : text_(std::move(text)) {
  // One mark more than the whole stretches, so an offset equal to the text size still has a mark.
  line_marks_.resize(text_.size() / line_stretch + 1);
  LineMark mark;
  std::size_t next_mark = 0;
  for (std::size_t at = text_.find('\n');; at = text_.find('\n', at + 1)) {
    const std::size_t reached = at == std::string::npos ? text_.size() : at;
    for (; next_mark < line_marks_.size() && next_mark * line_stretch <= reached; ++next_mark) {
      line_marks_[next_mark] = mark;
    }
    if (at == std::string::npos) return;
    ++mark.lines_before;
    mark.line_start = static_cast<std::uint32_t>(at + 1);
  }
}

Position ParsedText::position_of(std::size_t offset) const {
  assert(offset <= text_.size());
  const std::size_t stretch = offset / line_stretch;
  LineMark mark = line_marks_[stretch];
  for (std::size_t at = stretch * line_stretch; at < offset; ++at) {
    if (text_[at] != '\n') continue;
    ++mark.lines_before;
    mark.line_start = static_cast<std::uint32_t>(at + 1);
  }
  return {mark.lines_before + 1, static_cast<std::uint32_t>(offset - mark.line_start + 1)};
}

std::string_view ParsedText::escaped_string(std::uint32_t index) const {
  const std::uint32_t begin = index == 0 ? 0 : escaped_[index - 1].end;
  return std::string_view(decoded_).substr(begin, escaped_[index].end - begin);
}

void ParsedText::reserve_escaped(std::size_t strings, std::size_t bytes) {
  escaped_.reserve(strings);
  decoded_.reserve(bytes);
}

std::uint32_t ParsedText::add_escaped(std::uint32_t offset, std::string_view decoded) {
  decoded_ += decoded;
  escaped_.push_back({offset, static_cast<std::uint32_t>(decoded_.size())});
  return static_cast<std::uint32_t>(escaped_.size() - 1);
}

}  // namespace penwick::json
