// Documents' index rows written in groups: short transactions, each
// committed once it has lasted `group_time`, so that no other connection
// waits on one much longer than that, far inside its busy time-out of 3 or
// 5 s; between two groups the lock is left free for a moment.
//
// The blocks and trigram rows of the documents go into the groups as the
// documents come; a manuscript of millions of characters spans several
// groups. Their term rows wait, packed, until `term_buffer_limit` bytes of
// them are waiting or the search ends, and are then written sorted by key,
// again in groups (term_rows.hpp says why); then the documents' stamps. A
// first search over a whole library so writes each page of the term table
// about once, where rows written as each group came would write most of its
// pages again in every group.
//
// A group begins with "BEGIN IMMEDIATE": a transaction that reads first and
// writes later cannot wait for another writer (SQLite answers "database is
// locked" at once rather than risk two readers each waiting to write), and a
// group reads the stored blocks before it writes.
//
// Of all searches on one index, in this process and in others, only the
// holder of the index's writer lock writes its search rows: two writers
// would each rewrite, over several groups, a document that the other is
// rewriting. The others search changed documents in their text and leave
// the rows to the next search that holds the lock.
//
// The index is a cache rebuilt by stamp. A document's stamp is removed
// before any of its rows changes and written after all of them, so its rows
// count as current only when they are whole. A crash, or a failed write,
// loses the open group and the term rows not yet written: the documents
// concerned have no stamp and are indexed again by the next search, which
// keeps their blocks and trigram rows where the text did not change and
// writes their term rows again.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.hpp"
#include "search/index.hpp"
#include "search/statements.hpp"
#include "search/term_rows.hpp"

namespace penwick::search {

using GroupClock = std::chrono::steady_clock;
inline constexpr auto group_time = std::chrono::milliseconds(500);
// How long the lock stays free between two groups: long enough for a
// connection waiting for it (trying every millisecond) to take it.
inline constexpr auto handover_pause = std::chrono::milliseconds(10);
// Term rows that may wait in memory, in bytes (twelve a row; at most eight
// times the text they come from, so under ten).
inline constexpr std::size_t term_buffer_limit = std::size_t{512} << 20;

// The file in the index folder whose lock the writing search holds.
inline constexpr std::string_view writer_lock_name = "index.sqlite-writer";

// The index's writer lock, tried for once, without waiting, when first
// needed, and held until the object goes away.
class WriterLock {
 public:
  explicit WriterLock(const fs::path& index_folder) : index_folder_(index_folder) {}

  // Whether this search holds the lock; false while another one does, and
  // after the first try failed. Errors: the I/O error text of that try.
  [[nodiscard]] std::expected<bool, std::string> held();

 private:
  const fs::path& index_folder_;
  bool tried_ = false;
  std::optional<platform::LockFile> lock_;
};

// Gives the connection the page cache a writer needs: a first search visits
// the term table's pages again and again. Searches read with a small one,
// since every page a large cache keeps is fresh memory to fault in.
[[nodiscard]] Done use_writer_cache(database::Connection& connection);

class GroupedWriter {
 public:
  // The caller holds the index's writer lock while the writer is used.
  GroupedWriter(database::Connection& connection, DocumentIndex& index,
                GroupClock::duration group_length = group_time, std::size_t buffer_limit = term_buffer_limit)
      : connection_(connection), index_(index), group_length_(group_length), buffer_limit_(buffer_limit) {}

  // Writes the document's blocks and trigram rows into the open group,
  // opening one first, and keeps its term rows for later; writes those of
  // every document so far once they fill the buffer. A failure rolls the
  // open group back. Errors: the SQLite text.
  [[nodiscard]] Done write(const DocumentRows& rows);

  // Commits the open group once it is due; term rows and stamps still wait.
  [[nodiscard]] Done commit_when_due();

  // Writes the waiting term rows and stamps and commits: every document
  // written so far is current. A group left open when the writer goes away
  // is rolled back.
  [[nodiscard]] Done finish();

  // When the open group is due; none while no group is open.
  [[nodiscard]] std::optional<GroupClock::time_point> due() const;

 private:
  struct Awaiting {
    std::string rel;
    std::string stamp;
    bool longline;
  };

  [[nodiscard]] Done open_group();
  [[nodiscard]] Done commit();
  void roll_back();
  // Commits and opens the next group when the open one is due.
  [[nodiscard]] Done next_group_when_due();
  [[nodiscard]] Done write_waiting_rows();

  database::Connection& connection_;
  DocumentIndex& index_;
  const GroupClock::duration group_length_;
  const std::size_t buffer_limit_;
  std::optional<database::Transaction> group_;
  GroupClock::time_point opened_;
  GroupClock::time_point committed_;  // when the last group was committed
  TermRows terms_;
  std::vector<Awaiting> awaiting_;  // documents whose stamps wait for their term rows
  std::size_t awaiting_mark_ = 0;   // its size when the open group began
};

// Whether a failure to write the index ends the search that met it: only a
// damaged file does, so that it is made again (`rebuilding_damaged_index`).
// Any other (a lock held too long, a full disk) ends only the writing: what
// was not written is left to a later search, and the search answers what it
// found.
[[nodiscard]] inline bool ends_the_search(std::string_view write_error) {
  return database::is_damaged_database(write_error);
}

// Re-indexes the document when its stamp differs from the stored one and no
// other search holds the writer lock. A failure leaves the old rows, or
// unstamped ones. Errors: those of `document_stamp`, of reading the file,
// of the lock, and the SQLite text.
[[nodiscard]] Done refresh_document(database::Connection& connection, const fs::path& index_folder,
                                    const ScopeDocument& document);

}  // namespace penwick::search
