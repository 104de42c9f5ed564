#include "search/grouped_writes.hpp"

#include <thread>

namespace penwick::search {

std::expected<bool, std::string> WriterLock::held() {
  if (!tried_) {
    // Tried once: after a failure this search does not write.
    tried_ = true;
    auto taken = database::try_lock_cache_file(index_folder_, writer_lock_name);
    if (!taken) return std::unexpected(taken.error());
    if (*taken) lock_.emplace(std::move(**taken));
  }
  return lock_.has_value();
}

Done use_writer_cache(database::Connection& connection) { return connection.execute("PRAGMA cache_size=-65536"); }

Done GroupedWriter::open_group() {
  if (group_) return {};
  std::this_thread::sleep_until(committed_ + handover_pause);
  auto begun = database::Transaction::begin(connection_, "BEGIN IMMEDIATE");
  if (!begun) return std::unexpected(begun.error());
  group_.emplace(std::move(*begun));
  opened_ = GroupClock::now();
  terms_.mark();
  awaiting_mark_ = awaiting_.size();
  return {};
}

Done GroupedWriter::commit() {
  if (!group_) return {};
  auto committed = group_->commit();
  committed_ = GroupClock::now();
  // A failed COMMIT may leave the transaction open: dropping the group rolls
  // it back, so the next write begins afresh.
  group_.reset();
  return committed;
}

Done GroupedWriter::next_group_when_due() {
  if (GroupClock::now() < *due()) return {};
  if (auto committed = commit(); !committed) return committed;
  return open_group();
}

void GroupedWriter::roll_back() {
  group_.reset();
  // What the rolled-back group wrote is gone: so are its documents' term
  // rows and stamps.
  terms_.truncate_to_mark();
  awaiting_.resize(awaiting_mark_);
}

Done GroupedWriter::write(const DocumentRows& rows) {
  if (auto opened = open_group(); !opened) return opened;
  auto staged = index_.stage(rows, terms_, [&] { return next_group_when_due(); });
  if (!staged) {
    roll_back();
    return std::unexpected(staged.error());
  }
  if (*staged == DocumentIndex::Staged::written) awaiting_.push_back({rows.rel, rows.stamp, rows.cut.longline});
  if (terms_.bytes() >= buffer_limit_) return write_waiting_rows();
  return {};
}

Done GroupedWriter::write_waiting_rows() {
  // Sorting ten million rows takes about a second: no group stays open
  // meanwhile, holding the lock.
  Done written = commit();
  if (written) {
    terms_.sort();
    written = open_group();
  }
  const std::vector<TermRow>& rows = terms_.rows();
  for (std::size_t i = 0; written && i < rows.size(); ++i) {
    written = index_.insert_term(rows[i].key(), rows[i].id);
    // The clock is read every few hundred rows, far more often than a group lasts.
    if (written && i % 256 == 255) written = next_group_when_due();
  }
  for (std::size_t i = 0; written && i < awaiting_.size(); ++i) {
    written = index_.store_stamp(awaiting_[i].rel, awaiting_[i].stamp, awaiting_[i].longline);
  }
  if (written) written = commit();
  // After a failure the documents stay unstamped, and the next search
  // writes their term rows again.
  group_.reset();
  terms_.clear();
  awaiting_.clear();
  return written;
}

Done GroupedWriter::commit_when_due() {
  if (!group_ || GroupClock::now() < *due()) return {};
  return commit();
}

Done GroupedWriter::finish() {
  if (terms_.rows().empty() && awaiting_.empty()) return commit();
  return write_waiting_rows();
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
  return writer.finish();
}

}  // namespace penwick::search
