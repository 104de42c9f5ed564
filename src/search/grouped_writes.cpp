#include "search/grouped_writes.hpp"

namespace penwick::search {

Done GroupedWriter::write(const DocumentRows& rows) {
  if (!group_) {
    auto begun = database::Transaction::begin(connection_, "BEGIN DEFERRED");
    if (!begun) return std::unexpected(begun.error());
    group_.emplace(std::move(*begun));
    opened_ = GroupClock::now();
  }
  auto written = index_.write(rows);
  if (!written) group_.reset();
  return written;
}

Done GroupedWriter::refresh(const ScopeDocument& document) {
  auto checked = index_.check(document);
  if (!checked) return std::unexpected(checked.error());
  if (checked->current_longline) return {};
  auto rows = read_document_rows(document, std::move(checked->stamp));
  if (!rows) return std::unexpected(rows.error());
  return write(**rows);
}

Done GroupedWriter::commit_when_due() {
  if (!group_ || GroupClock::now() < *due()) return {};
  return commit();
}

Done GroupedWriter::commit() {
  if (!group_) return {};
  auto committed = group_->commit();
  // A failed COMMIT may leave the transaction open: dropping the group rolls
  // it back, so the next write begins afresh.
  group_.reset();
  return committed;
}

std::optional<GroupClock::time_point> GroupedWriter::due() const {
  if (!group_) return std::nullopt;
  return opened_ + group_time;
}

Done refresh_document(database::Connection& connection, const ScopeDocument& document) {
  DocumentIndex index(connection);
  GroupedWriter writer(connection, index);
  if (auto refreshed = writer.refresh(document); !refreshed) return refreshed;
  return writer.commit();
}

}  // namespace penwick::search
