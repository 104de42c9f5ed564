// A long document's candidate blocks read on several threads, for the
// search on one connection: a scope of one long manuscript would otherwise
// be read and compared on one thread. The calling thread reads the first
// share over its own connection; each other share is read by a thread of
// its own over a connection of its own, which counts its occurrences and
// keeps only the texts the page may need; the calling thread then hands
// everything on in reading order, so totals, hits, excerpts and pages are
// those of reading every block on the calling thread.
//
// One committed state: another thread's connection reads in a snapshot of
// its own, which may be newer than the calling thread's. It reads its share
// only when its snapshot holds the same stamp of the document as the
// calling thread's, and each block by its id, path and position: a
// document's rows are whole while the index holds its stamp, and are then
// exactly the blocks of the text with that stamp, so a row with that path
// and position is the block the calling thread selected. Otherwise (the
// document was refreshed meanwhile, a connection failed) the calling thread
// reads that share itself, in its own snapshot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "search/candidates.hpp"
#include "search/index.hpp"

namespace penwick::search {

// Below this many candidate blocks a share, another thread's start and its
// connection cost more than reading the blocks here.
inline constexpr std::size_t blocks_per_share = 32;

// Receives the number of occurrences in texts that were counted but not
// handed on: the page cannot need them.
using CountTexts = std::function<void(std::uint64_t occurrences)>;

class SplitReading {
 public:
  // `page_end`: how many occurrences of the scope the page reaches (its
  // offset and its hits); a thread keeps the texts that may hold one of
  // them. `threads`: at most this many read one document.
  SplitReading(const fs::path& index_folder, const Query& query, std::uint64_t page_end, std::size_t threads)
      : index_folder_(index_folder), query_(query), page_end_(page_end), threads_(threads) {}

  // Hands `take` the texts of `blocks` (the document's candidate blocks in
  // reading order, selected over `own` while the index held `stamp`) that
  // the page may need and `count` the occurrences of the others, in reading
  // order. Errors: those of reading over `own`.
  [[nodiscard]] Done take(CandidateTexts& own, const ScopeDocument& document, std::string_view stamp,
                          std::span<const CandidateBlock> blocks, const TakeText& take, const CountTexts& count) const;

 private:
  struct Share;
  [[nodiscard]] std::optional<Share> read_share(const ScopeDocument& document, std::string_view stamp,
                                                std::span<const CandidateBlock> blocks) const;

  const fs::path& index_folder_;
  const Query& query_;
  const std::uint64_t page_end_;
  const std::size_t threads_;
};

}  // namespace penwick::search
