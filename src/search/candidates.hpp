// Which texts of a document may hold a query: the blocks the index selects,
// or the whole text when an occurrence could straddle two blocks. Shared by
// the search on one connection and the search on several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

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

// How the connection reads: a fresh read per statement, or one snapshot
// held for the whole search, in which the blocks that match a long query can
// be looked up for the whole library at once.
enum class Reading { per_statement, one_snapshot };

// Candidate texts of documents whose index rows are current, over one
// connection; the select is prepared once for all documents.
class CandidateTexts {
 public:
  CandidateTexts(database::Connection& connection, const Query& query, Reading reading = Reading::per_statement);

  // Hands `take` every candidate text of the document in reading order.
  // Errors: the SQLite text, or those of reading the file for the
  // whole-text way.
  [[nodiscard]] Done of_document(const ScopeDocument& document, bool longline, const TakeText& take);

 private:
  // The trigram way in one snapshot: the phrase is matched once for the
  // whole library, then each document's blocks are kept when they matched.
  // The same blocks as the per-document select, in the same order, without
  // asking the trigram table again for every document.
  [[nodiscard]] Done of_library_matches(const ScopeDocument& document, const TakeText& take);

  database::Connection& connection_;
  const Query& query_;
  const Reading reading_;
  std::string key_;  // what the select looks up
  CachedStatement select_;
  std::optional<std::vector<std::int64_t>> matching_ids_;  // sorted
  CachedStatement match_library_{"SELECT rowid FROM gram WHERE gram MATCH ?"};
  CachedStatement document_blocks_{"SELECT id,at FROM blocks WHERE path=? ORDER BY at"};
  CachedStatement block_body_{"SELECT body FROM blocks WHERE id=?"};
};

// The same texts, taken from rows about to be written instead of the index:
// a block the index would select is exactly a block that holds the query,
// and a block that does not hold it adds no occurrence, so handing every
// block gives the same occurrences and excerpts.
void candidate_texts(const DocumentRows& rows, const Query& query, const TakeText& take);

}  // namespace penwick::search
