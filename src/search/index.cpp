// Sections: opening the database; the stamp; refreshing one document;
// statistics; mending a damaged file.
#include "search/index.hpp"

#include <cstdint>
#include <optional>

#include "errors/errors.hpp"
#include "files/files.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/metadata.hpp"
#include "search/blocks.hpp"
#include "text/lines.hpp"

namespace penwick::search {
namespace {

using Done = std::expected<void, std::string>;

// Binds each argument in turn (text or integer) to parameters 1, 2, ...,
// runs the statement to its end and makes it ready for the next run.
template <typename... Values>
Done run(database::Statement& statement, const Values&... values) {
  int index = 0;
  Done bound;
  auto bind = [&](const auto& value) {
    ++index;
    if (!bound) return;
    if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>) {
      bound = statement.bind_int64(index, static_cast<std::int64_t>(value));
    } else {
      bound = statement.bind_text(index, value);
    }
  };
  (bind(values), ...);
  if (!bound) return bound;
  for (;;) {
    auto stepped = statement.step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) break;
  }
  return statement.reset();
}

template <typename... Values>
Done run(database::Connection& connection, std::string_view sql, const Values&... values) {
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  return run(*statement, values...);
}

// The stored stamp of `rel`, none when the document has no row.
std::expected<std::optional<std::string>, std::string> stored_stamp(database::Connection& connection,
                                                                   std::string_view rel) {
  auto select = connection.prepare("SELECT stamp FROM indexed WHERE path=?");
  if (!select) return std::unexpected(select.error());
  if (auto bound = select->bind_text(1, rel); !bound) return std::unexpected(bound.error());
  auto stepped = select->step();
  if (!stepped) return std::unexpected(stepped.error());
  if (*stepped == database::Step::done) return std::nullopt;
  return std::string(select->column_text(0));
}

// Replaces the document's rows by the blocks of `text`, inside the caller's
// transaction.
Done write_rows(database::Connection& connection, std::string_view rel, std::string_view stamp,
                std::string_view text) {
  for (const std::string_view sql : {"DELETE FROM gram WHERE rowid IN(SELECT id FROM blocks WHERE path=?)",
                                     "DELETE FROM term WHERE id IN(SELECT id FROM blocks WHERE path=?)",
                                     "DELETE FROM blocks WHERE path=?"}) {
    if (auto deleted = run(connection, sql, rel); !deleted) return deleted;
  }
  auto insert_block = connection.prepare("INSERT INTO blocks(path,at,body) VALUES(?,?,?)");
  if (!insert_block) return std::unexpected(insert_block.error());
  auto last_id = connection.prepare("SELECT last_insert_rowid()");
  if (!last_id) return std::unexpected(last_id.error());
  auto insert_gram = connection.prepare("INSERT INTO gram(rowid,body) VALUES(?,?)");
  if (!insert_gram) return std::unexpected(insert_gram.error());
  auto insert_term = connection.prepare("INSERT INTO term VALUES(?,?)");
  if (!insert_term) return std::unexpected(insert_term.error());

  const CutText cut = cut_blocks(text);
  for (const Block& block : cut.blocks) {
    if (auto inserted = run(*insert_block, rel, block.at, block.text); !inserted) return inserted;
    auto stepped = last_id->step();
    if (!stepped) return std::unexpected(stepped.error());
    const std::int64_t id = last_id->column_int64(0);
    if (auto reset = last_id->reset(); !reset) return reset;
    if (auto inserted = run(*insert_gram, id, block.text); !inserted) return inserted;
    for (const std::string& key : block_terms(block.text)) {
      if (auto inserted = run(*insert_term, key, id); !inserted) return inserted;
    }
  }
  return run(connection, "INSERT OR REPLACE INTO indexed VALUES(?,?,?)", rel, stamp, cut.longline ? 1 : 0);
}

}  // namespace

// ---- Opening ----

std::expected<database::Connection, std::string> open_index(const fs::path& index_folder) {
  auto connection = database::open_cache(index_folder, index_file_name);
  if (!connection) return std::unexpected(connection.error());
  // The time-out first, so that switching to WAL waits for another
  // connection's lock like every later statement. The file is a cache: no
  // sync at every commit, and checkpoints only every 64 MB of log, since a
  // first search commits once per document and rewrites the same term pages
  // again and again.
  if (auto set = connection->execute(
          "PRAGMA busy_timeout=5000; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
          "PRAGMA wal_autocheckpoint=16384;");
      !set) {
    return std::unexpected(set.error());
  }
  return std::move(*connection);
}

std::expected<void, std::string> create_search_tables(database::Connection& connection) {
  if (auto created = connection.execute(search_schema); !created) return created;
  auto described = connection.prepare("SELECT 1 FROM sqlite_schema WHERE name='sqlite_stat1'");
  if (!described) return std::unexpected(described.error());
  auto stepped = described->step();
  if (!stepped) return std::unexpected(stepped.error());
  if (*stepped == database::Step::row) return {};
  // "ANALYZE sqlite_schema" creates the statistics table without scanning
  // ours, and the second one makes this connection's planner read the rows.
  return connection.execute(
      "ANALYZE sqlite_schema;"
      "INSERT INTO sqlite_stat1 VALUES('blocks','blocks_path','1000000 1'),"
      "('term','term','10000000 10000 1'),('term','term_id','10000000 20');"
      "ANALYZE sqlite_schema;");
}

// ---- Stamp ----

std::expected<std::string, std::string> document_stamp(const fs::path& path) {
  auto metadata = platform::file_metadata(path);
  if (!metadata) return std::unexpected(metadata.error());
  const platform::FileTime& modified = metadata->modified;
  if (modified.seconds < 0) return std::unexpected(errors::clock_error_text());
  // Seconds and the nine digits of the fraction, written side by side: the
  // count itself would pass 64 bits for a time set far in the future.
  const std::string fraction = std::to_string(modified.nanoseconds);
  const std::string nanoseconds = modified.seconds == 0 ? fraction
                                                  : std::to_string(modified.seconds) +
                                                        std::string(9 - fraction.size(), '0') + fraction;
  return std::to_string(metadata->size) + "-" + nanoseconds;
}

// ---- Refresh ----

std::expected<void, std::string> refresh_document(database::Connection& connection, const ScopeDocument& document) {
  const std::string& rel = document.item.rel;
  auto stamp = document_stamp(document.path);
  if (!stamp) return std::unexpected(stamp.error());
  auto stored = stored_stamp(connection, rel);
  if (!stored) return std::unexpected(stored.error());
  if (*stored == *stamp) return {};

  auto bytes = files::read_text_file(document.path);
  if (!bytes) return std::unexpected(bytes.error());
  const std::string text = text::normalize_newlines(*bytes);

  auto transaction = database::Transaction::begin(connection, "BEGIN DEFERRED");
  if (!transaction) return std::unexpected(transaction.error());
  if (auto written = write_rows(connection, rel, *stamp, text); !written) return written;
  return transaction->commit();
}

// ---- Statistics ----

std::expected<void, std::string> store_analysis(const fs::path& index_folder, std::string_view rel,
                                                std::string_view revision, const model::Metrics& metrics) {
  return rebuilding_damaged_index(index_folder, [&]() -> Done {
    auto connection = open_index(index_folder);
    if (!connection) return std::unexpected(connection.error());
    if (auto created = connection->execute(analysis_schema); !created) return created;
    auto headings = model::write_headings(metrics.headings);
    if (!headings) return std::unexpected(headings.error());
    return run(*connection, "INSERT OR REPLACE INTO analysis VALUES(?,?,?,?,?,?)", rel, revision, metrics.words,
               metrics.characters, metrics.lines, *headings);
  });
}

// ---- Damage ----

std::expected<void, std::string> remove_index(const fs::path& index_folder) {
  std::vector<std::string> names{std::string(index_file_name)};
  for (const std::string_view suffix : database::journal_suffixes) names.push_back(names.front() + std::string(suffix));
  for (const std::string& name : names) {
    const fs::path file = index_folder / name;
    auto present = platform::entry_kind_if_present(file, platform::Links::no_follow);
    if (!present) return std::unexpected(present.error());
    if (!*present) continue;
    if (auto removed = platform::remove_file(file); !removed) return removed;
  }
  return {};
}

}  // namespace penwick::search
