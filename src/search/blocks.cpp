#include "search/blocks.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "text/utf8.hpp"

namespace penwick::search {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The byte length of the block that starts at `start`, and whether it ends
// inside a line.
std::pair<std::size_t, bool> next_block(std::string_view text, std::size_t start) {
  const std::size_t remaining = text.size() - start;
  if (remaining <= block_bytes) return {remaining, false};
  std::size_t end = start + block_bytes;
  // The byte at `end` is the first one past the window: when it continues a
  // character, that character straddles the window's edge and moves whole
  // into the next block.
  while (end > start && is_continuation(text[end])) --end;
  const std::string_view window = text.substr(start, end - start);
  const std::size_t last_newline = window.rfind('\n');
  if (last_newline == std::string_view::npos) return {window.size(), true};
  return {last_newline + 1, false};
}

}  // namespace

std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t offset = 0; offset < text.size();) units += text::utf16_length(text::next_code_point(text, offset));
  return units;
}

CutText cut_blocks(std::string_view text) {
  CutText cut;
  std::size_t at = 0;
  for (std::size_t start = 0; start < text.size();) {
    const auto [length, inside_line] = next_block(text, start);
    const std::string_view body = text.substr(start, length);
    cut.blocks.push_back({at, body});
    cut.longline = cut.longline || inside_line;
    at += utf16_units(body);
    start += length;
  }
  return cut;
}

std::vector<std::string_view> block_terms(std::string_view block) {
  // Each key with its code points packed into one number, the first one
  // above the second (0 for a single character): UTF-8 keeps the order of
  // code points, so the numbers sort as the keys' bytes do, and sorting
  // thousands of keys compares numbers rather than texts.
  std::vector<std::pair<std::uint64_t, std::string_view>> keyed;
  char32_t previous_character = 0;
  std::size_t previous = std::string_view::npos;  // start of the Han character just before
  for (std::size_t offset = 0; offset < block.size();) {
    const std::size_t start = offset;
    const char32_t c = text::next_code_point(block, offset);
    if (!is_han(c)) {
      previous = std::string_view::npos;
      continue;
    }
    keyed.emplace_back(std::uint64_t{c} << 21, block.substr(start, offset - start));
    if (previous != std::string_view::npos) {
      keyed.emplace_back(std::uint64_t{previous_character} << 21 | c, block.substr(previous, offset - previous));
    }
    previous = start;
    previous_character = c;
  }
  std::ranges::sort(keyed, {}, &std::pair<std::uint64_t, std::string_view>::first);
  std::vector<std::string_view> terms;
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    if (i == 0 || keyed[i].first != keyed[i - 1].first) terms.push_back(keyed[i].second);
  }
  return terms;
}

}  // namespace penwick::search
