// How a document's normalised text is cut into the blocks the index stores,
// and which term keys a block holds. Pure code: no database, no files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace penwick::search {

// The largest block, in UTF-8 bytes.
inline constexpr std::size_t block_bytes = 8192;

struct Block {
  std::size_t at = 0;     // start in the document, in UTF-16 code units
  std::string_view text;  // a view into the text that was cut
  bool operator==(const Block&) const = default;
};

struct CutText {
  std::vector<Block> blocks;
  bool longline = false;  // some block had to end inside a line
};

// Blocks of at most `block_bytes` that end just after their last "\n" (a
// block without one is a cut inside a long line, and sets `longline`); never
// inside a character. Laid end to end they give `text` back; an empty text
// gives none. `text` is valid UTF-8 and must outlive the blocks.
//
// The text is first parted after lines that its own bytes mark (about one
// line in 8 KiB, chosen by that line and the 255 bytes before it; parts are
// at least 4 KiB long), and each part is cut greedily from its start, most
// into a single block. An insertion or deletion therefore moves the cuts
// only up to the end of its part: the blocks after it are the stored ones
// again, and a refresh rewrites only the block or two the edit touched.
[[nodiscard]] CutText cut_blocks(std::string_view text);

// CJK Unified Ideographs with extensions A to H and the compatibility block.
[[nodiscard]] constexpr bool is_han(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x323AF);
}

// A term key packed into a number: the code point of its first character
// above the 21 bits of its second (0 for a key of one character). The
// numbers sort as the keys' UTF-8 bytes do, so as the term table does.
using TermKey = std::uint64_t;
inline constexpr int term_key_shift = 21;

// Every Han character of the block and every pair of Han characters that
// stand next to each other, each once, in ascending order.
[[nodiscard]] std::vector<TermKey> block_terms(std::string_view block);

// The key as the term table stores it: its one or two characters.
[[nodiscard]] std::string key_text(TermKey key);

}  // namespace penwick::search
