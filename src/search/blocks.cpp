#include "search/blocks.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "text/utf8.hpp"

namespace penwick::search {
namespace {

// ---- Cuts ----

// A line is marked about once in 2^mark_bits bytes, by the hash of the
// `mark_window` bytes up to each of its bytes. A window of several lines:
// text that repeats a few short lines in varying order still gives windows
// that differ, where a window of one line would mark all of them or none.
// Marks about a block apart make most parts a single block, so an edit
// moves the cuts of one or two blocks only.
constexpr int mark_bits = 13;
constexpr std::size_t mark_window = 256;
// The shortest part: a mark closer to the part's start is passed over.
constexpr std::size_t part_bytes = 4096;

// 256 pseudo-random words (splitmix64 from a fixed seed), one per byte
// value: the marks, and so the stored blocks, depend on them.
constexpr std::array<std::uint64_t, 256> byte_words = [] {
  std::array<std::uint64_t, 256> words{};
  std::uint64_t state = 0x70656E7769636B00;
  for (std::uint64_t& word : words) {
    std::uint64_t z = state += 0x9E3779B97F4A7C15;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    word = z ^ (z >> 31);
  }
  return words;
}();

// The rolling hash of a window: the sum of its bytes' words, each times
// `base` to the power of its distance from the window's end (mod 2^64).
constexpr std::uint64_t base = 0x9E3779B97F4A7C15;
constexpr std::uint64_t base_to_window = [] {
  std::uint64_t power = 1;
  for (std::size_t i = 0; i < mark_window; ++i) power *= base;
  return power;
}();

// The ends (just after the "\n") of the lines that hold a byte where the
// hash of the window ending there has its top `mark_bits` bits clear.
// Whether a line is marked depends only on it and the window before it.
std::vector<std::size_t> marked_line_ends(std::string_view text) {
  std::vector<std::size_t> ends;
  std::uint64_t hash = 0;
  bool marked = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    hash = hash * base + byte_words[byte];
    if (i >= mark_window) hash -= byte_words[static_cast<unsigned char>(text[i - mark_window])] * base_to_window;
    marked = marked || (hash >> (64 - mark_bits)) == 0;
    if (byte == '\n') {
      if (marked) ends.push_back(i + 1);
      marked = false;
    }
  }
  return ends;
}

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

// A set of packed term keys (never 0): open addressing, at most half full.
// It starts small: a block repeats its few hundred common keys far more
// often than it brings new ones.
class KeySet {
 public:
  // True when `key` was not in the set yet.
  bool insert(std::uint64_t key) {
    if (!place(key)) return false;
    if (2 * ++count_ > slots_.size()) grow();
    return true;
  }

 private:
  bool place(std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = (key * 0x9E3779B97F4A7C15u) >> shift_;; slot = (slot + 1) & mask) {
      if (slots_[slot] == key) return false;
      if (slots_[slot] == 0) {
        slots_[slot] = key;
        return true;
      }
    }
  }

  void grow() {
    std::vector<std::uint64_t> old(2 * slots_.size());
    old.swap(slots_);
    --shift_;
    for (const std::uint64_t key : old) {
      if (key != 0) place(key);
    }
  }

  std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(512);
  int shift_ = 64 - 9;
  std::size_t count_ = 0;
};

}  // namespace

CutText cut_blocks(std::string_view text) {
  CutText cut;
  std::size_t at = 0;
  std::size_t start = 0;
  // Cuts the blocks from `start` up to `end`, greedily.
  const auto cut_part = [&](std::size_t end) {
    const std::string_view part = text.substr(0, end);
    while (start < end) {
      const auto [length, inside_line] = next_block(part, start);
      const std::string_view body = text.substr(start, length);
      cut.blocks.push_back({at, body});
      cut.longline = cut.longline || inside_line;
      at += text::utf16_units(body);
      start += length;
    }
  };
  // A mark less than `part_bytes` past the part's start is passed over, so
  // that a run of marked lines (the same short line repeated) cannot break
  // the text into blocks of one line each.
  for (const std::size_t end : marked_line_ends(text)) {
    if (end - start >= part_bytes && end < text.size()) cut_part(end);
  }
  cut_part(text.size());
  return cut;
}

std::vector<TermKey> block_terms(std::string_view block) {
  // Repeats are dropped before the sort: a block holds its common characters
  // and pairs many times over.
  std::vector<TermKey> keys;
  KeySet seen;
  const auto add = [&](TermKey key) {
    if (seen.insert(key)) keys.push_back(key);
  };
  char32_t previous = 0;  // the Han character just before, or 0
  for (std::size_t offset = 0; offset < block.size();) {
    const char32_t c = text::next_code_point(block, offset);
    if (!is_han(c)) {
      previous = 0;
      continue;
    }
    add(TermKey{c} << term_key_shift);
    if (previous != 0) add(TermKey{previous} << term_key_shift | c);
    previous = c;
  }
  std::ranges::sort(keys);
  return keys;
}

std::string key_text(TermKey key) {
  std::string text;
  text::append_utf8(text, static_cast<char32_t>(key >> term_key_shift));
  if (const auto second = static_cast<char32_t>(key & ((TermKey{1} << term_key_shift) - 1)); second != 0) {
    text::append_utf8(text, second);
  }
  return text;
}

}  // namespace penwick::search
