// Term rows waiting to be written, packed in twelve bytes each. They are
// written sorted by key: the term table is ordered by key, and each key's
// new rows go to the end of its run, so rows written in key order visit each
// of its pages once per flush, in order, where rows written block by block
// would touch a page of almost every key in every group, and every commit
// would write those pages again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "search/blocks.hpp"

namespace penwick::search {

struct TermRow {
  std::uint32_t first;   // the key's first character
  std::uint32_t second;  // its second, or 0
  std::uint32_t id;      // the block's

  [[nodiscard]] TermKey key() const { return TermKey{first} << term_key_shift | second; }
  bool operator==(const TermRow&) const = default;
};

class TermRows {
 public:
  // Adds a row for each key with the block's id. False, adding nothing,
  // when the id does not fit the packing (never for an index below four
  // billion blocks): the caller writes those rows itself.
  [[nodiscard]] bool add(std::span<const TermKey> keys, std::int64_t id);

  // Sorts the rows by key, then by id, and drops repeats.
  void sort();

  [[nodiscard]] const std::vector<TermRow>& rows() const { return rows_; }
  [[nodiscard]] std::size_t bytes() const { return rows_.size() * sizeof(TermRow); }
  void clear();

  // Remembers how many rows there are; `truncate_to_mark` drops the rows
  // added since (none may have been sorted in between).
  void mark() { mark_ = rows_.size(); }
  void truncate_to_mark() { rows_.resize(mark_); }

 private:
  std::vector<TermRow> rows_;
  std::size_t mark_ = 0;
};

}  // namespace penwick::search
