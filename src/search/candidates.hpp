// Which texts of a document may hold a query: the blocks the index selects,
// or the whole text when an occurrence could straddle two blocks. Shared by
// the search on one connection and the search on several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <string_view>
#include <utility>

#include "database/database.hpp"
#include "search/index.hpp"
#include "search/statements.hpp"

namespace penwick::search {

struct Query {
  std::string_view text;
  std::size_t characters = 0;
  bool all_han = true;
};

[[nodiscard]] Query describe(std::string_view text);

// Receives a candidate text and its start in the document (UTF-16 units).
using TakeText = std::function<void(std::string_view text, std::size_t at)>;

// A block of a document that may hold the query: its row and its start in
// the document (UTF-16 units).
struct CandidateBlock {
  std::int64_t id;
  std::size_t at;
};

// How the connection reads: a fresh read per statement, or one snapshot
// held for the whole search, in which the blocks that may hold the query can
// be looked up for the whole library at once.
enum class Reading { per_statement, one_snapshot };

// The ids, sorted, of every block of the library that the query's trigram
// or term way selects; none for a query that takes another way. Errors: the
// SQLite text.
using LibraryIds = std::expected<std::optional<std::vector<std::int64_t>>, std::string>;
[[nodiscard]] LibraryIds library_candidates(database::Connection& connection, const Query& query);

// Those ids selected once for several connections, perhaps still being
// selected.
using SharedLibraryIds = std::shared_future<LibraryIds>;

// Candidate texts of documents whose index rows are current, over one
// connection; the select is prepared once for all documents.
class CandidateTexts {
 public:
  // With `one_snapshot`, `shared` may give what `library_candidates`
  // answers when nothing can change the index meanwhile; else each
  // connection selects them itself, in its own snapshot.
  CandidateTexts(database::Connection& connection, const Query& query, Reading reading = Reading::per_statement,
                 std::optional<SharedLibraryIds> shared = std::nullopt);

  // Hands `take` every candidate text of the document: in reading order,
  // but with `one_snapshot` in the order of their rows, where the caller
  // orders what it keeps by position. Errors: the SQLite text, or those of
  // reading the file for the whole-text way.
  [[nodiscard]] Done of_document(const ScopeDocument& document, bool longline, const TakeText& take);

  // The ids of the document's blocks that the trigram or the term way
  // selects, in no set order, from the index's own entries (no block is
  // read); none for the other ways. Errors: the SQLite text.
  [[nodiscard]] std::expected<std::optional<std::vector<std::int64_t>>, std::string> indexed_ids(
      const ScopeDocument& document, bool longline);

  // The blocks `ids` with their positions, in reading order; an id that
  // names no block is left out. Errors: the SQLite text.
  [[nodiscard]] std::expected<std::vector<CandidateBlock>, std::string> in_reading_order(
      std::span<const std::int64_t> ids);

  // Hands `take` each block's text and position, in the order of `ids`;
  // each block is read once.
  [[nodiscard]] Done take_blocks(std::span<const std::int64_t> ids, const TakeText& take);

 private:
  // The ids of the document's blocks that the select of its way picks, in
  // reading order.
  [[nodiscard]] std::expected<std::vector<std::int64_t>, std::string> document_matches(std::string_view rel);
  // The trigram and term ways in one snapshot: the blocks that may hold the
  // query are selected once for the whole library, then each document's
  // blocks are kept when they were selected. The same blocks as the
  // per-document select, without asking the index again for every
  // document; in the order of their rows.
  [[nodiscard]] std::expected<std::vector<std::int64_t>, std::string> library_matches_of(std::string_view rel);

  database::Connection& connection_;
  const Query& query_;
  const Reading reading_;
  std::string key_;  // what the select looks up
  CachedStatement select_;
  CachedStatement select_ids_;
  std::optional<SharedLibraryIds> shared_;
  const std::vector<std::int64_t>* library_ids_ = nullptr;  // sorted; none until selected
  std::vector<std::int64_t> selected_ids_;                  // when this connection selected them
  CachedStatement document_blocks_{"SELECT id FROM blocks WHERE path=?"};
  CachedStatement block_at_and_body_{"SELECT at,body FROM blocks WHERE id=?"};
  CachedStatement block_at_{"SELECT at FROM blocks WHERE id=?"};
};

// The same texts, taken from rows about to be written instead of the index:
// a block the index would select is exactly a block that holds the query,
// and a block that does not hold it adds no occurrence, so handing every
// block gives the same occurrences and excerpts.
void candidate_texts(const DocumentRows& rows, const Query& query, const TakeText& take);

// The ids of `blocks`, in their order.
[[nodiscard]] std::vector<std::int64_t> ids_of(std::span<const CandidateBlock> blocks);

}  // namespace penwick::search
