#include <algorithm>
#include <cassert>
#include <iterator>

#include "errors/errors.hpp"
#include "offsets/offsets.hpp"
#include "platform/utf8.hpp"

namespace penwick::offsets {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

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
  const std::size_t length = platform::utf8_sequence_length(lead);
  return {length, length == 4 ? 2U : 1U};
}

}  // namespace

Place scan_checkpoints(std::string_view run, Place start, std::vector<Place>& checkpoints) {
  Place reached = start;
  std::uint64_t last_recorded = start.byte;
  std::size_t offset = 0;
  while (offset < run.size()) {
    const Step step = step_at(run, offset);
    offset += step.bytes;
    reached.byte += step.bytes;
    reached.position += step.units;
    if (reached.byte - last_recorded >= checkpoint_spacing) {
      checkpoints.push_back(reached);
      last_recorded = reached.byte;
    }
  }
  return reached;
}

std::expected<OffsetMap, std::string> offset_map(std::string_view bytes) {
  if (const auto error = platform::validate_utf8(bytes)) return std::unexpected(errors::utf8_error_text(*error));
  OffsetMap map;
  map.bom_length = bytes.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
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
