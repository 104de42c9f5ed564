#include <algorithm>
#include <cstring>
#include <cassert>
#include <iterator>

#include "errors/errors.hpp"
#include "offsets/offsets.hpp"
#include "text/utf8.hpp"

namespace penwick::offsets {
namespace {

struct Step {
  std::size_t bytes;
  std::uint64_t units;
};

// The step that begins at `offset` of valid UTF-8: a "\r\n" pair is one
// step of one unit, a character above U+FFFF (4 bytes) two units.
Step step_at(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead == '\r') {
    const bool pair = offset + 1 < text.size() && text[offset + 1] == '\n';
    return {pair ? 2U : 1U, 1};
  }
  const std::size_t length = text::utf8_sequence_length(lead);
  return {length, length == 4 ? 2U : 1U};
}

}  // namespace

namespace {

// Whether a step begins at `offset`: not inside a character, and not at the
// "\n" of a "\r\n" pair.
bool is_step_start(std::string_view run, std::size_t offset) {
  const auto c = static_cast<unsigned char>(run[offset]);
  if ((c & 0xC0) == 0x80) return false;
  return !(c == '\n' && offset > 0 && run[offset - 1] == '\r');
}

constexpr std::uint64_t every_byte(unsigned char c) { return 0x0101010101010101ULL * c; }
constexpr std::uint64_t high_bits = every_byte(0x80);
constexpr std::uint64_t low_seven_bits = every_byte(0x7F);

// The high bit of every byte of `word` that is zero.
std::uint64_t zero_bytes(std::uint64_t word) { return ~(((word & low_seven_bits) + low_seven_bits) | word) & high_bits; }

// How many bytes have their high bit set in a mask of high bits (a multiply
// adds them up; the machine may lack a population-count instruction).
std::uint64_t marked_bytes(std::uint64_t mask) { return ((mask >> 7) * every_byte(1)) >> 56; }

// The units of the bytes of one 8-byte word: one per byte that starts a
// character, one more per 4-byte lead, one less per "\n" right after "\r"
// (`carried_return`: the high bit set when the byte before the word is "\r").
std::uint64_t word_units(std::uint64_t word, std::uint64_t& carried_return) {
  const std::uint64_t continuation = word & ~(word << 1) & high_bits;                            // 10xxxxxx
  const std::uint64_t four_byte_lead = word & (word << 1) & (word << 2) & (word << 3) & high_bits;  // 1111xxxx
  const std::uint64_t returns = zero_bytes(word ^ every_byte('\r'));
  const std::uint64_t pairs = zero_bytes(word ^ every_byte('\n')) & ((returns << 8) | carried_return);
  carried_return = (returns >> 56) & 0x80;
  return 8 - marked_bytes(continuation) + marked_bytes(four_byte_lead) - marked_bytes(pairs);
}

// The units of the steps in [begin, end), which both lie on step starts,
// eight bytes at a time: a document is scanned whole at every read.
std::uint64_t count_units(std::string_view run, std::size_t begin, std::size_t end) {
  std::uint64_t units = 0;
  std::uint64_t carried_return = 0;
  std::size_t i = begin;
  for (; i + 8 <= end; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, run.data() + i, 8);
    units += word_units(word, carried_return);
  }
  for (; i < end; ++i) {
    const auto c = static_cast<unsigned char>(run[i]);
    units += static_cast<std::uint64_t>((c & 0xC0) != 0x80) + static_cast<std::uint64_t>(c >= 0xF0);
    const bool after_return = i > begin ? run[i - 1] == '\r' : false;
    units -= static_cast<std::uint64_t>(c == '\n' && after_return);
  }
  return units;
}

}  // namespace

Place scan_checkpoints(std::string_view run, Place start, std::vector<Place>& checkpoints) {
  Place reached = start;
  std::size_t offset = 0;
  // A checkpoint at every first step start at least `checkpoint_spacing`
  // bytes past the one before.
  for (std::size_t boundary = checkpoint_spacing; boundary <= run.size(); boundary = offset + checkpoint_spacing) {
    while (boundary < run.size() && !is_step_start(run, boundary)) ++boundary;
    reached.position += count_units(run, offset, boundary);
    reached.byte += boundary - offset;
    checkpoints.push_back(reached);
    offset = boundary;
  }
  reached.position += count_units(run, offset, run.size());
  reached.byte += run.size() - offset;
  return reached;
}

std::expected<OffsetMap, std::string> offset_map(std::string_view bytes) {
  if (const auto error = text::validate_utf8(bytes)) return std::unexpected(errors::utf8_error_text(*error));
  OffsetMap map;
  map.bom_length = bytes.starts_with(text::byte_order_mark) ? text::byte_order_mark.size() : 0;
  const Place start{map.bom_length, 0};
  map.checkpoints.push_back(start);
  const Place end = scan_checkpoints(bytes.substr(map.bom_length), start, map.checkpoints);
  map.byte_length = end.byte;
  map.position_length = end.position;
  return map;
}

std::expected<std::uint64_t, std::string> position_to_byte(const OffsetMap& map, std::string_view bytes,
                                                           std::uint64_t position) {
  assert(bytes.size() == map.byte_length && !map.checkpoints.empty());
  if (position > map.position_length) return std::unexpected(std::string(bad_offset));
  const auto after = std::upper_bound(map.checkpoints.begin(), map.checkpoints.end(), position,
                                      [](std::uint64_t p, const Place& checkpoint) { return p < checkpoint.position; });
  Place reached = *std::prev(after);
  while (reached.position < position) {
    const Step step = step_at(bytes, reached.byte);
    reached.byte += step.bytes;
    reached.position += step.units;
  }
  // Passing the position means it lies between the two units of one character.
  if (reached.position != position) return std::unexpected(std::string(bad_offset));
  return reached.byte;
}

}  // namespace penwick::offsets
