// Documents' index rows written in groups: one transaction holds the
// documents written within `group_time` of the group's first. A first search
// then commits a few times a second instead of once per document, so the
// term and trigram pages that every document touches reach the log once per
// group rather than once per document; and no other connection waits on a
// group much longer than `group_time`, far inside its busy time-out of 3 or
// 5 s. A document whose rows take longer than that (a manuscript of millions
// of characters) is written over several groups.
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
// The index is a cache rebuilt by stamp: a crash, or a failed write, loses
// the open group, whose documents keep their old stamps (or none) and are
// indexed again by the next search. A document's stamp is written after all
// its rows, and removed before a group commits part of them, so its rows
// count as current only when they are whole.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "database/database.hpp"
#include "search/index.hpp"
#include "search/statements.hpp"

namespace penwick::search {

using GroupClock = std::chrono::steady_clock;
inline constexpr auto group_time = std::chrono::milliseconds(200);

// The file in the index folder whose lock the writing search holds.
inline constexpr std::string_view writer_lock_name = "index.sqlite-writer";

// The index's writer lock, tried for once, without waiting, when first
// needed, and held until the object goes away.
class WriterLock {
 public:
  explicit WriterLock(const fs::path& index_folder) : index_folder_(index_folder) {}

  // Whether this search holds the lock; false while another one does.
  // Errors: the I/O error text.
  [[nodiscard]] std::expected<bool, std::string> held();

 private:
  const fs::path& index_folder_;
  bool tried_ = false;
  std::optional<platform::LockFile> lock_;
};

class GroupedWriter {
 public:
  // The caller holds the index's writer lock while the writer is used.
  GroupedWriter(database::Connection& connection, DocumentIndex& index,
                GroupClock::duration group_length = group_time)
      : connection_(connection), index_(index), group_length_(group_length) {}

  // Writes the document's rows into the open group, opening one first; when
  // a group falls due inside the document, commits it and goes on in the
  // next. A failure rolls the open group back. Errors: the SQLite text.
  [[nodiscard]] Done write(const DocumentRows& rows);

  // Commits the open group once it is due.
  [[nodiscard]] Done commit_when_due();

  // Commits the open group, if any. A group left open when the writer goes
  // away is rolled back.
  [[nodiscard]] Done commit();

  // When the open group is due; none while no group is open.
  [[nodiscard]] std::optional<GroupClock::time_point> due() const;

 private:
  [[nodiscard]] Done open_group();

  database::Connection& connection_;
  DocumentIndex& index_;
  const GroupClock::duration group_length_;
  std::optional<database::Transaction> group_;
  GroupClock::time_point opened_;
};

// Re-indexes the document in a transaction of its own when its stamp
// differs from the stored one and no other search holds the writer lock; a
// failure leaves the old rows (or, for a document written over several
// groups, unstamped ones). Errors: those of `document_stamp`, of
// reading the file, of the lock, and the SQLite text.
[[nodiscard]] Done refresh_document(database::Connection& connection, const fs::path& index_folder,
                                    const ScopeDocument& document);

}  // namespace penwick::search
