/*
 * Buffers term rows for a flush. `add` splits each key at `term_key_shift` into two 32-bit halves,
 * each beside the block id. `sort` orders the rows by key then id and drops exact repeats, and
 * `clear` frees the buffer and resets the mark.
 */
#include "search/term_rows.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

namespace penwick::search {

bool TermRows::add(std::span<const TermKey> keys, std::int64_t id) {
  // Checked before any push, so a refused id leaves the rows untouched.
  if (id < 0 || id > std::numeric_limits<std::uint32_t>::max()) return false;
  for (const TermKey key : keys) {
    rows_.push_back({static_cast<std::uint32_t>(key >> term_key_shift),
                     static_cast<std::uint32_t>(key & ((TermKey{1} << term_key_shift) - 1)),
                     static_cast<std::uint32_t>(id)});
  }
  return true;
}

void TermRows::sort() {
  std::ranges::sort(rows_, {}, [](const TermRow& row) { return std::tie(row.first, row.second, row.id); });
  const auto repeated = std::ranges::unique(rows_);
  rows_.erase(repeated.begin(), repeated.end());
}

void TermRows::clear() {
  // Gives the memory back: a flush may have held hundreds of megabytes.
  std::vector<TermRow>().swap(rows_);
  mark_ = 0;
}

}  // namespace penwick::search
