// A long document's candidate blocks read on several threads, for the
// search on one connection: a scope of one long manuscript would otherwise
// be read and compared on one thread. When the index selects many blocks of
// the document, other threads are started at once, each opening a
// connection of its own, while the calling thread reads the blocks'
// positions and puts them in reading order. The blocks are then cut into
// parts that every thread claims in turn, the calling thread too, so a
// thread that starts late (a busy machine) takes fewer. For each part a
// thread counts the occurrences and keeps only the texts the page may need;
// the calling thread hands everything on part by part in reading order, so
// totals, hits, excerpts and pages are those of reading every block on the
// calling thread.
//
// One committed state: another thread's connection reads in a snapshot of
// its own, which may be newer than the calling thread's. It claims parts
// only when its snapshot holds the same stamp of the document as the
// calling thread's, and reads each block by its id, path and position: a
// document's rows are whole while the index holds its stamp, and are then
// exactly the blocks of the text with that stamp, so a row with that path
// and position is the block the calling thread selected. Otherwise (the
// document was refreshed meanwhile, a connection failed) it claims no part,
// or stops at the part where a block differs, and the calling thread reads
// that part itself, in its own snapshot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <span>
#include <string_view>
#include <vector>

#include "search/candidates.hpp"
#include "search/index.hpp"

namespace penwick::search {

// Below this many candidate blocks for each (1 MiB of text), another
// thread's start and its connection cost about what reading the blocks here
// costs.
inline constexpr std::size_t blocks_per_thread = 128;
// The blocks of a part that a thread claims.
inline constexpr std::size_t blocks_per_part = 32;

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

  // Hands `take` the candidate texts of a document whose rows `own` holds
  // at `stamp`, or those of them that the page may need and `count` the
  // occurrences of the others, in reading order. Errors: those of reading
  // over `own`.
  [[nodiscard]] Done take(CandidateTexts& own, const ScopeDocument& document, std::string_view stamp, bool longline,
                          const TakeText& take, const CountTexts& count) const;

 private:
  struct Found;
  class Parts;
  [[nodiscard]] std::expected<Found, std::string> counted(const std::function<Done(const TakeText&)>& read) const;
  void read_parts(const ScopeDocument& document, std::string_view stamp, Parts& parts) const;

  const fs::path& index_folder_;
  const Query& query_;
  const std::uint64_t page_end_;
  const std::size_t threads_;
};

}  // namespace penwick::search
