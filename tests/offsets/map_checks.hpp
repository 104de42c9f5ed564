// The rebuilt map after an edit may place its checkpoints elsewhere than a
// fresh map would; it must still give every position the same byte offset.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "offsets/offsets.hpp"

namespace penwick::offsets {

// The totals match the fresh map's, the checkpoints increase with gaps of at
// most the spacing plus one step, and each checkpoint lies where the fresh
// map places its position. Walks from equal checkpoints are equal, so every
// position then maps to the same byte offset.
inline ::testing::AssertionResult agrees_with_fresh_map(const OffsetMap& map, std::string_view bytes) {
  const auto fresh = offset_map(bytes);
  if (!fresh) return ::testing::AssertionFailure() << "no fresh map: " << fresh.error();
  if (map.byte_length != fresh->byte_length || map.position_length != fresh->position_length ||
      map.bom_length != fresh->bom_length) {
    return ::testing::AssertionFailure() << "totals differ: bytes " << map.byte_length << " vs " << fresh->byte_length
                                         << ", positions " << map.position_length << " vs " << fresh->position_length;
  }
  if (map.checkpoints.empty() || map.checkpoints.front() != Place{map.bom_length, 0}) {
    return ::testing::AssertionFailure() << "the first checkpoint is not (bom_length, 0)";
  }
  constexpr std::uint64_t longest_step = 4;
  for (std::size_t i = 0; i < map.checkpoints.size(); ++i) {
    const Place& checkpoint = map.checkpoints[i];
    if (i > 0) {
      const Place& previous = map.checkpoints[i - 1];
      if (checkpoint.byte <= previous.byte || checkpoint.position <= previous.position ||
          checkpoint.byte - previous.byte > checkpoint_spacing + longest_step) {
        return ::testing::AssertionFailure() << "checkpoint " << i << " does not follow its predecessor";
      }
    }
    const auto byte = position_to_byte(*fresh, bytes, checkpoint.position);
    if (!byte || *byte != checkpoint.byte) {
      return ::testing::AssertionFailure() << "checkpoint " << i << " (" << checkpoint.byte << ", "
                                           << checkpoint.position << ") is not where the fresh map puts it";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace penwick::offsets
