#include "search/grouped_writes.hpp"

namespace penwick::search {

std::expected<bool, std::string> WriterLock::held() {
  if (!tried_) {
    auto taken = database::try_lock_cache_file(index_folder_, writer_lock_name);
    if (!taken) return std::unexpected(taken.error());
    tried_ = true;
    if (*taken) lock_.emplace(std::move(**taken));
  }
  return lock_.has_value();
}

Done GroupedWriter::open_group() {
  if (group_) return {};
  auto begun = database::Transaction::begin(connection_, "BEGIN IMMEDIATE");
  if (!begun) return std::unexpected(begun.error());
  group_.emplace(std::move(*begun));
  opened_ = GroupClock::now();
  return {};
}

Done GroupedWriter::write(const DocumentRows& rows) {
  if (auto opened = open_group(); !opened) return opened;
  bool stamp_removed = false;
  auto written = index_.write(rows, [&]() -> Done {
    if (GroupClock::now() < *due()) return {};
    if (!stamp_removed) {
      if (auto removed = index_.remove_stamp(rows.rel); !removed) return removed;
      stamp_removed = true;
    }
    if (auto committed = commit(); !committed) return committed;
    return open_group();
  });
  if (!written) group_.reset();
  return written;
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
  return opened_ + group_length_;
}

Done refresh_document(database::Connection& connection, const fs::path& index_folder, const ScopeDocument& document) {
  DocumentIndex index(connection);
  auto checked = index.check(document);
  if (!checked) return std::unexpected(checked.error());
  if (checked->current_longline) return {};
  WriterLock lock(index_folder);
  auto held = lock.held();
  if (!held) return std::unexpected(held.error());
  if (!*held) return {};
  auto rows = read_document_rows(document, std::move(checked->stamp));
  if (!rows) return std::unexpected(rows.error());
  GroupedWriter writer(connection, index);
  if (auto written = writer.write(**rows); !written) return written;
  return writer.commit();
}

}  // namespace penwick::search
