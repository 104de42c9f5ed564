// Documents' index rows written in groups: one transaction holds every
// document written within `group_time` of the group's first. A first search
// then commits a few times a second instead of once per document, so the
// term and trigram pages that every document touches reach the log once per
// group rather than once per document; and no other connection waits on a
// group much longer than `group_time`, far inside its busy time-out of 3 or 5 s.
//
// The index is a cache rebuilt by stamp: a crash, or a failed write, loses
// the open group, whose documents keep their old stamps (or none) and are
// indexed again by the next search. A document's rows still change together
// or not at all.
#pragma once

#include <chrono>
#include <optional>

#include "database/database.hpp"
#include "search/index.hpp"
#include "search/statements.hpp"

namespace penwick::search {

using GroupClock = std::chrono::steady_clock;
inline constexpr auto group_time = std::chrono::milliseconds(200);

class GroupedWriter {
 public:
  GroupedWriter(database::Connection& connection, DocumentIndex& index) : connection_(connection), index_(index) {}

  // Writes the document's rows into the open group, opening one first. A
  // failure rolls the whole group back. Errors: the SQLite text.
  [[nodiscard]] Done write(const DocumentRows& rows);

  // Writes the document's rows into the open group when its stamp differs
  // from the stored one. Errors: those of `document_stamp`, of reading the
  // file, and the SQLite text.
  [[nodiscard]] Done refresh(const ScopeDocument& document);

  // Commits the open group once it is due.
  [[nodiscard]] Done commit_when_due();

  // Commits the open group, if any. A group left open when the writer goes
  // away is rolled back.
  [[nodiscard]] Done commit();

  // When the open group is due; none while no group is open.
  [[nodiscard]] std::optional<GroupClock::time_point> due() const;

 private:
  database::Connection& connection_;
  DocumentIndex& index_;
  std::optional<database::Transaction> group_;
  GroupClock::time_point opened_;
};

// Re-indexes the document in a transaction of its own when its stamp
// differs from the stored one; a failure leaves exactly the old rows.
// Errors: as `GroupedWriter::refresh`.
[[nodiscard]] Done refresh_document(database::Connection& connection, const ScopeDocument& document);

}  // namespace penwick::search
