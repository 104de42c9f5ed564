// Sections: opening the database; the stamp; refreshing one document;
// statistics; mending a damaged file.
#include "search/index.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <unordered_map>

#include "errors/errors.hpp"
#include "files/files.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/metadata.hpp"
#include "search/blocks.hpp"
#include "text/lines.hpp"

namespace penwick::search {

// ---- Opening ----

std::expected<database::Connection, std::string> open_index(const fs::path& index_folder) {
  auto connection = database::open_cache(index_folder, index_file_name);
  if (!connection) return std::unexpected(connection.error());
  // The time-out first, so that switching to WAL waits for another
  // connection's lock like every later statement. The file is a cache: no
  // sync at every commit, and checkpoints only every 64 MB of log, since a
  // first search commits once per document and rewrites the same term pages
  // again and again.
  if (auto waits = connection->set_busy_timeout(busy_timeout); !waits) return std::unexpected(waits.error());
  if (auto set = connection->execute(
          "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=16384;");
      !set) {
    return std::unexpected(set.error());
  }
  return std::move(*connection);
}

std::expected<database::Connection, std::string> open_reader(const fs::path& index_folder,
                                                           std::chrono::milliseconds busy) {
  // Opens the file directly rather than through `open_cache`, so a reader neither creates the file
  // nor removes anything at its names.
  auto connection = database::Connection::open(index_folder / index_file_name);
  if (!connection) return std::unexpected(connection.error());
  if (auto waits = connection->set_busy_timeout(busy); !waits) return std::unexpected(waits.error());
  // A positive cache_size counts pages, so a reader keeps only 16 pages. `use_writer_cache` gives
  // a writer a cache counted in KiB instead.
  if (auto set = connection->execute("PRAGMA cache_size=16"); !set) return std::unexpected(set.error());
  return std::move(*connection);
}

namespace {

std::expected<std::int64_t, std::string> rows_version(database::Connection& connection) {
  auto read = connection.prepare("PRAGMA user_version");
  if (!read) return std::unexpected(read.error());
  if (auto stepped = read->step(); !stepped) return std::unexpected(stepped.error());
  return read->column_int64(0);
}

// Begins with BEGIN IMMEDIATE so that the version check and the rebuild happen under the write
// lock. A second search that was waiting for that lock then reads the new version and commits
// without dropping anything.
Done remake_search_tables(database::Connection& connection) {
  auto transaction = database::Transaction::begin(connection, "BEGIN IMMEDIATE");
  if (!transaction) return std::unexpected(transaction.error());
  // Another search may have made them while this one waited for the lock.
  auto version = rows_version(connection);
  if (!version) return std::unexpected(version.error());
  // The version is read again inside the transaction. A file that another connection has just
  // remade is left untouched.
  if (*version == search_rows_version) return transaction->commit();
  // Dropping a table drops its planner statistics too. "ANALYZE
  // sqlite_schema" creates the statistics table without scanning ours, and
  // the second one makes this connection's planner read the new rows.
  if (auto remade = connection.execute(
          "DROP TABLE IF EXISTS indexed; DROP TABLE IF EXISTS blocks; DROP TABLE IF EXISTS gram; "
          "DROP TABLE IF EXISTS term;" +
          std::string(search_schema) +
          "ANALYZE sqlite_schema;"
          "INSERT INTO sqlite_stat1 VALUES('blocks','blocks_path','1000000 1'),"
          "('term','term','10000000 10000 1');"
          "ANALYZE sqlite_schema;"
          "PRAGMA user_version=" +
          std::to_string(search_rows_version));
      !remade) {
    return remade;
  }
  return transaction->commit();
}

}  // namespace

std::expected<void, std::string> create_search_tables(database::Connection& connection) {
  auto version = rows_version(connection);
  if (!version) return std::unexpected(version.error());
  // This first read runs outside any transaction and only decides whether to take the write lock.
  // `remake_search_tables` repeats the check under that lock.
  if (*version != search_rows_version) {
    if (auto remade = remake_search_tables(connection); !remade) return remade;
  }
  // Runs on both paths. After a remake every statement is IF NOT EXISTS and changes nothing. When
  // the version already matched, it creates any search table the file lacks.
  return connection.execute(search_schema);
}

// ---- Stamp ----

std::expected<std::string, std::string> document_stamp(const std::string& path) {
  auto metadata = platform::file_metadata(path);
  if (!metadata) return std::unexpected(metadata.error());
  const platform::FileTime& modified = metadata->modified;
  // A negative second count is a time before 1970, and it is answered with the clock error text
  // rather than a stamp.
  if (modified.seconds < 0) return std::unexpected(errors::clock_error_text());
  // Seconds and the nine digits of the fraction, written side by side: the
  // count itself would pass 64 bits for a time set far in the future.
  const std::string fraction = std::to_string(modified.nanoseconds);
  // The fraction is padded to nine digits, so it must have at most nine. For example, seconds 1
  // and nanoseconds 5 give "1" followed by "000000005", that is "1000000005". At second 0 the
  // unpadded fraction is already the whole count.
  const std::string nanoseconds = modified.seconds == 0 ? fraction
                                                  : std::to_string(modified.seconds) +
                                                        std::string(9 - fraction.size(), '0') + fraction;
  // A file of 42 bytes with that time gets the stamp "42-1000000005". A change in either size or
  // time changes the stamp.
  return std::to_string(metadata->size) + "-" + nanoseconds;
}

// ---- Refresh ----

DocumentRows::DocumentRows(std::string rel, std::string stamp, std::string text)
    : rel(std::move(rel)), stamp(std::move(stamp)), text(std::move(text)), cut(cut_blocks(this->text)) {}

void DocumentRows::compute_terms() {
  // Cleared first, so that calling this twice does not append a second set of terms.
  terms.clear();
  terms.reserve(cut.blocks.size());
  for (const Block& block : cut.blocks) terms.push_back(block_terms(block.text));
}

std::vector<TermKey> DocumentRows::block_terms_of(std::size_t index) const {
  // An empty `terms` means the terms were not computed ahead, so each call computes them again
  // from the block's text.
  return terms.empty() ? block_terms(cut.blocks[index].text) : terms[index];
}

std::expected<std::unique_ptr<DocumentRows>, std::string> read_document_rows(const ScopeDocument& document,
                                                                            std::string stamp) {
  auto bytes = files::read_text_file(document.path);
  if (!bytes) return std::unexpected(bytes.error());
  // Built on the heap because the rows cannot be moved: the blocks are views into `text`, and
  // `text` must stay at one address.
  return std::make_unique<DocumentRows>(document.item.rel, std::move(stamp), text::normalize_newlines(*bytes));
}

std::expected<StampCheck, std::string> DocumentIndex::check(const ScopeDocument& document) {
  auto stamp = document_stamp(document.path);
  if (!stamp) return std::unexpected(stamp.error());
  StampCheck checked{std::move(*stamp)};
  auto select = select_stamp_.get(connection_);
  if (!select) return std::unexpected(select.error());
  if (auto bound = bind_all(**select, document.item.rel); !bound) return std::unexpected(bound.error());
  auto stepped = (*select)->step();
  if (!stepped) return std::unexpected(stepped.error());
  // `indexed` records that some row exists, whatever its stamp. `current_longline` is set only
  // when the stored stamp equals the one on disk. The stored integer counts as true when it is
  // nonzero.
  if (*stepped == database::Step::row) {
    checked.indexed = true;
    if ((*select)->column_text(0) == checked.stamp) checked.current_longline = (*select)->column_int64(1) != 0;
  }
  // A statement left in the middle of its rows would keep its read open.
  if (auto reset = (*select)->reset(); !reset) return std::unexpected(reset.error());
  return checked;
}

// Shares its prepared statement with `check` and reads only the stamp column. No row gives an
// empty optional, which never equals a stamp.
auto DocumentIndex::stored_stamp(std::string_view rel) -> std::expected<std::optional<std::string>, std::string> {
  auto select = select_stamp_.get(connection_);
  if (!select) return std::unexpected(select.error());
  if (auto bound = bind_all(**select, rel); !bound) return std::unexpected(bound.error());
  auto stepped = (*select)->step();
  if (!stepped) return std::unexpected(stepped.error());
  std::optional<std::string> stamp;
  if (*stepped == database::Step::row) stamp.emplace((*select)->column_text(0));
  if (auto reset = (*select)->reset(); !reset) return std::unexpected(reset.error());
  return stamp;
}

auto DocumentIndex::stored_blocks(std::string_view rel) -> std::expected<std::vector<StoredBlock>, std::string> {
  auto select = select_blocks_.get(connection_);
  if (!select) return std::unexpected(select.error());
  if (auto bound = bind_all(**select, rel); !bound) return std::unexpected(bound.error());
  std::vector<StoredBlock> blocks;
  // Steps until done, collecting id, position and text. The statement is then reset so that its
  // read ends.
  for (;;) {
    auto stepped = (*select)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) break;
    blocks.push_back({(*select)->column_int64(0), (*select)->column_int64(1), std::string((*select)->column_text(2))});
  }
  if (auto reset = (*select)->reset(); !reset) return std::unexpected(reset.error());
  return blocks;
}

// The statement is INSERT OR IGNORE, so a row that is already there is no error. `queue_terms`
// relies on this when it queues every term of a block whose rows may be partial.
Done DocumentIndex::insert_term(TermKey key, std::int64_t id) { return insert_term_.run(connection_, key_text(key), id); }

Done DocumentIndex::queue_terms(TermRows& terms, std::span<const TermKey> keys, std::int64_t id) {
  // When `TermRows` does not take the keys, they are written at once, row by row, in the open
  // transaction.
  if (terms.add(keys, id)) return {};
  for (const TermKey key : keys) {
    if (auto inserted = insert_term(key, id); !inserted) return inserted;
  }
  return {};
}

// By key and id, which the table's own key finds: a block's rows need no
// index by id.
Done DocumentIndex::delete_terms(std::span<const TermKey> keys, std::int64_t id) {
  // Stops at the first failed delete. Earlier deletes stay in the transaction, which the caller
  // rolls back.
  for (const TermKey key : keys) {
    if (auto deleted = delete_term_.run(connection_, key_text(key), id); !deleted) return deleted;
  }
  return {};
}

Done DocumentIndex::remove_block(const StoredBlock& old) {
  if (auto deleted = delete_gram_.run(connection_, old.id); !deleted) return deleted;
  // The old terms are worked out again from the stored text, since the term table cannot be
  // searched by id alone. Trigram and term rows go first, then the block row.
  if (auto deleted = delete_terms(block_terms(old.body), old.id); !deleted) return deleted;
  return delete_block_.run(connection_, old.id);
}

Done DocumentIndex::insert_block(const DocumentRows& rows, std::size_t index, TermRows& terms) {
  const Block& block = rows.cut.blocks[index];
  if (auto inserted = insert_block_.run(connection_, rows.rel, block.at, block.text); !inserted) return inserted;
  // The new block's rowid becomes the trigram row's rowid. A block and its trigram row therefore
  // share one id, which `remove_block` and `rewrite_block` rely on.
  auto last_id = last_insert_id_.get(connection_);
  if (!last_id) return std::unexpected(last_id.error());
  if (auto stepped = (*last_id)->step(); !stepped) return std::unexpected(stepped.error());
  const std::int64_t id = (*last_id)->column_int64(0);
  if (auto inserted = insert_gram_.run(connection_, id, block.text); !inserted) return inserted;
  return queue_terms(terms, rows.block_terms_of(index), id);
}

Done DocumentIndex::rewrite_block(const DocumentRows& rows, std::size_t index, const StoredBlock& old, bool whole,
                                  TermRows& terms) {
  const Block& block = rows.cut.blocks[index];
  if (auto updated = update_block_.run(connection_, block.at, block.text, old.id); !updated) return updated;
  if (auto deleted = delete_gram_.run(connection_, old.id); !deleted) return deleted;
  // The trigram row is deleted and inserted again under the same id, so the block keeps its id
  // through the rewrite.
  if (auto inserted = insert_gram_.run(connection_, old.id, block.text); !inserted) return inserted;
  const std::vector<TermKey> keys = rows.block_terms_of(index);
  const std::vector<TermKey> old_keys = block_terms(old.body);
  std::vector<TermKey> gone;
  // Both key lists are sorted, which set_difference requires. For example, old {a,b,c} and new
  // {b,c,d} give gone {a}.
  std::ranges::set_difference(old_keys, keys, std::back_inserter(gone));
  if (auto deleted = delete_terms(gone, old.id); !deleted) return deleted;
  // When the document's rows are not whole, the old term rows may be partial, so every key
  // ({b,c,d}) is queued. When they are whole, only the added ones ({d}) are queued.
  if (!whole) return queue_terms(terms, keys, old.id);
  std::vector<TermKey> added;
  std::ranges::set_difference(keys, old_keys, std::back_inserter(added));
  return queue_terms(terms, added, old.id);
}

namespace {

// Of the sorted keys `a` and `b`, how many both hold.
std::size_t shared_count(const std::vector<TermKey>& a, const std::vector<TermKey>& b) {
  std::size_t shared = 0;
  // A merge walk over both sorted lists. For example, {a,c,e} and {b,c,e} share 2, found in at
  // most five steps.
  for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end();) {
    if (*i < *j) {
      ++i;
    } else if (*j < *i) {
      ++j;
    } else {
      ++shared, ++i, ++j;
    }
  }
  return shared;
}

}  // namespace

// A changed block takes the row of the old one it shares the most terms
// with, among those near it in reading order: text pasted into a part moves
// the cuts after it, so each later block holds much of the one before its
// old place, and keeping that one's row changes only the terms at its
// edges. Pairs with the most terms in common are made first.
auto DocumentIndex::pair_changed_blocks(const DocumentRows& rows, const std::vector<std::size_t>& new_blocks,
                                        const std::vector<StoredBlock>& stored,
                                        const std::vector<std::size_t>& old_blocks) -> std::vector<BlockPair> {
  constexpr std::size_t reach = 2;  // how far, in changed blocks, a pair may stray from reading order
  std::vector<std::vector<TermKey>> old_keys;
  for (const std::size_t i : old_blocks) old_keys.push_back(block_terms(stored[i].body));
  std::vector<std::pair<std::size_t, BlockPair>> candidates;  // shared terms, pair
  for (std::size_t n = 0; n < new_blocks.size(); ++n) {
    const std::vector<TermKey> keys = rows.block_terms_of(new_blocks[n]);
    // With reach 2, new block 5 is compared with old blocks 3 to 7, and new block 0 with old
    // blocks 0 to 2, each capped at the number of old blocks.
    for (std::size_t o = n > reach ? n - reach : 0; o < std::min(old_blocks.size(), n + reach + 1); ++o) {
      candidates.push_back({shared_count(keys, old_keys[o]), BlockPair{n, o}});
    }
  }
  // The sort is stable and descending by shared count. Among equal counts the earlier candidate
  // wins: the lower new block, then the lower old one.
  std::ranges::stable_sort(candidates, std::greater<>{}, &std::pair<std::size_t, BlockPair>::first);
  std::vector<bool> new_taken(new_blocks.size());
  std::vector<bool> old_taken(old_blocks.size());
  std::vector<BlockPair> pairs;
  // The walk is greedy, so each new block and each old block is used at most once. A candidate
  // with no shared terms still pairs blocks that nothing else took, keeping the old row and
  // rewriting its terms.
  for (const auto& [shared, pair] : candidates) {
    if (new_taken[pair.new_block] || old_taken[pair.old_block]) continue;
    new_taken[pair.new_block] = old_taken[pair.old_block] = true;
    pairs.push_back(pair);
  }
  return pairs;
}

auto DocumentIndex::stage(const DocumentRows& rows, TermRows& terms, const std::function<Done()>& between_blocks)
    -> std::expected<Staged, std::string> {
  auto stamp = stored_stamp(rows.rel);
  if (!stamp) return std::unexpected(stamp.error());
  // An empty stored stamp never equals `rows.stamp`, so a document that was never indexed is
  // always written.
  if (*stamp == rows.stamp) return Staged::current;
  // Only a document that still had its stamp holds whole term rows. The stamp is removed before
  // any row changes, so an interruption leaves the document unstamped.
  const bool whole = stamp->has_value();
  if (whole) {
    if (auto removed = remove_stamp_.run(connection_, rows.rel); !removed) return std::unexpected(removed.error());
  }
  auto stored = stored_blocks(rows.rel);
  if (!stored) return std::unexpected(stored.error());
  // Calls `between_blocks` only after a step succeeded. The first error, from either the step or
  // the callback, ends staging.
  const auto then = [&](Done written) -> Done { return written ? between_blocks() : written; };
  // Stored blocks by text; each serves at most one new block.
  std::unordered_multimap<std::string_view, std::size_t> unused;
  // Keys are views into `*stored`, which outlives the map. Erasing a match keeps duplicate texts
  // from serving two new blocks.
  for (std::size_t i = 0; i < stored->size(); ++i) unused.emplace((*stored)[i].body, i);
  std::vector<std::size_t> new_blocks;
  for (std::size_t index = 0; index < rows.cut.blocks.size(); ++index) {
    const Block& block = rows.cut.blocks[index];
    const auto kept = unused.find(block.text);
    if (kept == unused.end()) {
      new_blocks.push_back(index);
      continue;
    }
    const StoredBlock& old = (*stored)[kept->second];
    unused.erase(kept);
    if (!whole) {
      // A block with unchanged text on a document whose rows are not whole may lack term rows, so
      // all its terms are queued under its old id.
      if (auto queued = then(queue_terms(terms, rows.block_terms_of(index), old.id)); !queued) {
        return std::unexpected(queued.error());
      }
    }
    // A block with unchanged text and an unchanged position needs no write at all.
    if (old.at == static_cast<std::int64_t>(block.at)) continue;
    if (auto moved = move_block_.run(connection_, block.at, old.id); !moved) return std::unexpected(moved.error());
  }
  std::vector<std::size_t> old_blocks;
  for (const auto& entry : unused) old_blocks.push_back(entry.second);
  // The map's order is arbitrary, so the replaced blocks are sorted by their stored positions.
  // This lets `reach` compare places in reading order.
  std::ranges::sort(old_blocks, {}, [&](std::size_t i) { return (*stored)[i].at; });
  const std::vector<BlockPair> pairs = pair_changed_blocks(rows, new_blocks, *stored, old_blocks);
  std::vector<bool> new_paired(new_blocks.size());
  std::vector<bool> old_paired(old_blocks.size());
  for (const BlockPair& pair : pairs) {
    new_paired[pair.new_block] = old_paired[pair.old_block] = true;
    const StoredBlock& old = (*stored)[old_blocks[pair.old_block]];
    if (auto written = then(rewrite_block(rows, new_blocks[pair.new_block], old, whole, terms)); !written) {
      return std::unexpected(written.error());
    }
  }
  // Unpaired old blocks are removed before unpaired new blocks are inserted.
  for (std::size_t i = 0; i < old_blocks.size(); ++i) {
    if (old_paired[i]) continue;
    if (auto removed = then(remove_block((*stored)[old_blocks[i]])); !removed) return std::unexpected(removed.error());
  }
  for (std::size_t i = 0; i < new_blocks.size(); ++i) {
    if (new_paired[i]) continue;
    if (auto inserted = then(insert_block(rows, new_blocks[i], terms)); !inserted) {
      return std::unexpected(inserted.error());
    }
  }
  return Staged::written;
}

Done DocumentIndex::store_stamp(std::string_view rel, std::string_view stamp, bool longline) {
  // The path is the primary key of `indexed`, so INSERT OR REPLACE leaves one row per document.
  // The flag is stored as 1 or 0.
  return store_stamp_.run(connection_, rel, stamp, longline ? 1 : 0);
}

// ---- Statistics ----

std::expected<void, std::string> store_analysis(const fs::path& index_folder, std::string_view rel,
                                                std::string_view revision, const model::Metrics& metrics) {
  // The lambda opens its own connection on each try. A retry after `remove_index` therefore works
  // on a freshly created file.
  return rebuilding_damaged_index(index_folder, [&]() -> Done {
    auto connection = open_index(index_folder);
    if (!connection) return std::unexpected(connection.error());
    // Only the statistics table is created here. The search tables are left to
    // `create_search_tables`.
    if (auto created = connection->execute(analysis_schema); !created) return created;
    auto headings = model::write_headings(metrics.headings);
    if (!headings) return std::unexpected(headings.error());
    // The statement is prepared for this single insert on this connection. REPLACE overwrites the
    // earlier row of the same path.
    return CachedStatement("INSERT OR REPLACE INTO analysis VALUES(?,?,?,?,?,?)")
        .run(*connection, rel, revision, metrics.words, metrics.characters, metrics.lines, *headings);
  });
}

// ---- Damage ----

std::expected<void, std::string> remove_index(const fs::path& index_folder) {
  std::vector<std::string> names{std::string(index_file_name)};
  // Each journal suffix is appended to the database file's name, so one call clears the file and
  // its companions together.
  for (const std::string_view suffix : database::journal_suffixes) names.push_back(names.front() + std::string(suffix));
  for (const std::string& name : names) {
    const fs::path file = index_folder / name;
    auto present = platform::entry_kind_if_present(file, platform::Links::no_follow);
    if (!present) return std::unexpected(present.error());
    // A name with nothing at it is skipped, so removing an index that is already gone succeeds.
    // The check does not follow links.
    if (!*present) continue;
    if (auto removed = platform::remove_file(file); !removed) return removed;
  }
  return {};
}

}  // namespace penwick::search
