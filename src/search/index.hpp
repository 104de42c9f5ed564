// The per-root index database "index.sqlite": a cache of derived data that
// the library search refreshes lazily, one document at a time, and that keeps
// the latest statistics the interface computed per document. Nothing in it is
// authoritative: a missing or damaged file is made again on the next use.
//
// Connections: one per call, never shared, closed when the call ends. The
// file runs in WAL mode with synchronous=NORMAL: a power cut may lose the last
// refreshes, which the next search simply redoes.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.hpp"
#include "model/outline.hpp"
#include "model/records.hpp"
#include "search/blocks.hpp"
#include "search/statements.hpp"
#include "search/term_rows.hpp"

namespace penwick::search {

namespace fs = std::filesystem;

inline constexpr std::string_view index_file_name = "index.sqlite";
// How long a connection to the index waits for another's lock.
inline constexpr std::chrono::milliseconds busy_timeout{5'000};

// The tables of the search index, created when missing. The term table
// has no index by id: its rows are deleted by key and id, which its own key
// finds, and no search looks a block's terms up by id alone. Such an index
// would cost every first search dearly: made afterwards, one statement holds
// the write lock while it sorts every term row (seconds, growing with the
// library, while every other writer of the file waits); kept up while the
// rows come, each group of term rows, which come in the order of their
// keys, lands on pages all over it (a first search three times as long,
// writing five times as much). An index by id that a file already has is
// kept; SQLite keeps it up.
inline constexpr std::string_view search_schema =
    "CREATE TABLE IF NOT EXISTS indexed(path TEXT PRIMARY KEY, stamp TEXT, longline INTEGER);\n"
    "     CREATE TABLE IF NOT EXISTS blocks(id INTEGER PRIMARY KEY,path TEXT,at INTEGER,body TEXT);\n"
    "     CREATE INDEX IF NOT EXISTS blocks_path ON blocks(path);\n"
    "     CREATE VIRTUAL TABLE IF NOT EXISTS gram USING fts5(body,tokenize='trigram case_sensitive 1');\n"
    "     CREATE TABLE IF NOT EXISTS term(key TEXT,id INTEGER,PRIMARY KEY(key,id)) WITHOUT ROWID;";

inline constexpr std::string_view analysis_schema =
    "CREATE TABLE IF NOT EXISTS analysis(path TEXT PRIMARY KEY, revision TEXT, words INTEGER, characters INTEGER, "
    "lines INTEGER, headings TEXT);";

// How the search rows are made (how `cut_blocks` cuts), kept as the file's
// user_version. Rows made another way would still give every hit, but
// excerpts that stop at other block edges than a fresh index's.
inline constexpr std::int64_t search_rows_version = 2;

// Runs `search_schema`. When the file's rows were made another way, or the
// file is new, the search tables are first dropped and made afresh (the
// statistics and book-outline tables stay), and the query planner is given
// their shape: a document has few blocks and a key many, so a search looks
// up the document's blocks first. Without this the planner starts from
// every block of the library that holds the key, once for each document,
// and a search grows with the square of the library.
[[nodiscard]] std::expected<void, std::string> create_search_tables(database::Connection& connection);

// A document of a search scope: its item and where it lies. The path is
// kept as text: a scope may list thousands of documents, and a
// std::filesystem::path splits itself into an allocated list of components,
// which over a whole library took longer than walking its folders.
struct ScopeDocument {
  model::Item item;
  std::string path;
  bool operator==(const ScopeDocument&) const = default;
};

// Opens (creating) "index.sqlite" in the index folder as `database::open_cache`
// does (a link at the folder refused, anything but a regular file at the
// file's names removed), with a busy time-out of `busy_timeout`. The
// caller creates the tables it needs. Errors: those of `open_cache`.
[[nodiscard]] std::expected<database::Connection, std::string> open_index(const fs::path& index_folder);

// Another connection to the index that `open_index` opened and gave its
// tables, for a thread that only reads: it waits `busy` for a lock and keeps
// a small page cache, since such a thread reads each block once, and every
// page a larger cache kept would be fresh memory to fault in, which costs
// more than reading a dropped page again from the system's file cache.
// Errors: the SQLite text.
[[nodiscard]] std::expected<database::Connection, std::string> open_reader(const fs::path& index_folder,
                                                                          std::chrono::milliseconds busy);

// "<size>-<nanoseconds since 1970>" of the file `path` leads to: the I/O
// error text, or the clock error for a time before 1970.
[[nodiscard]] std::expected<std::string, std::string> document_stamp(const std::string& path);

// A document's normalised text with its blocks and, when they were
// computed ahead, each block's terms: the rows a refresh writes. Not
// movable, since the blocks are views into the text.
struct DocumentRows {
  DocumentRows(std::string rel, std::string stamp, std::string text);
  DocumentRows(const DocumentRows&) = delete;
  DocumentRows& operator=(const DocumentRows&) = delete;

  // Computes every block's terms now, on the calling thread.
  void compute_terms();
  // The terms of block `index`, computed ahead or now.
  [[nodiscard]] std::vector<TermKey> block_terms_of(std::size_t index) const;

  std::string rel;
  std::string stamp;
  std::string text;
  CutText cut;
  std::vector<std::vector<TermKey>> terms;  // per block, or empty
};

// The document's stamp on disk and, when the index holds exactly that
// stamp, the stored longline flag.
struct StampCheck {
  std::string stamp;
  std::optional<bool> current_longline;  // none: stale or never indexed
  bool indexed = false;                  // the index holds rows of some version
};

// Reads and refreshes documents over one connection, preparing each
// statement once for all the documents it is given.
//
// A document's rows are whole when it has an `indexed` row: its stamp is
// written only after all its rows, and removed before any of them changes.
// A document without one may hold rows that a killed or failed writer left:
// blocks with their trigram rows (always written together), and any part of
// their term rows.
class DocumentIndex {
 public:
  explicit DocumentIndex(database::Connection& connection) : connection_(connection) {}

  // Errors: those of `document_stamp`, and the SQLite text.
  [[nodiscard]] std::expected<StampCheck, std::string> check(const ScopeDocument& document);

  enum class Staged { written, current };

  // Inside the caller's transaction, which a failure must roll back: removes
  // the document's stamp and makes its blocks and trigram rows those of
  // `rows`; its new term rows go to `terms`, to be written later in key
  // order, and the caller stores the stamp once they are in. Blocks whose
  // text is unchanged keep their rows and only move to their new position,
  // and a changed block takes over the row of a replaced one, changing only
  // the terms that differ: an edit costs about the blocks it touched, not
  // the whole document. Of a document whose rows are not whole, every term
  // of every block goes to `terms` (rows already there are kept).
  // `between_blocks` runs after each block's rows are written: the caller
  // may commit there. `current` when the index already holds the stamp of
  // `rows` (written by another search meanwhile): nothing is written.
  // Errors: the SQLite text, and those of `between_blocks`.
  [[nodiscard]] std::expected<Staged, std::string> stage(const DocumentRows& rows, TermRows& terms,
                                                         const std::function<Done()>& between_blocks);

  // Writes one term row, unless the table has it. Errors: the SQLite text.
  [[nodiscard]] std::expected<void, std::string> insert_term(TermKey key, std::int64_t id);

  // Errors: the SQLite text.
  [[nodiscard]] std::expected<void, std::string> store_stamp(std::string_view rel, std::string_view stamp,
                                                             bool longline);

 private:
  struct StoredBlock {
    std::int64_t id;
    std::int64_t at;
    std::string body;
  };
  // A changed block and the stored one whose row it takes, by their places
  // in the lists of changed and of replaced blocks.
  struct BlockPair {
    std::size_t new_block;
    std::size_t old_block;
  };
  [[nodiscard]] static std::vector<BlockPair> pair_changed_blocks(const DocumentRows& rows,
                                                                  const std::vector<std::size_t>& new_blocks,
                                                                  const std::vector<StoredBlock>& stored,
                                                                  const std::vector<std::size_t>& old_blocks);
  // Whether the index holds the document's stamp, and which.
  [[nodiscard]] std::expected<std::optional<std::string>, std::string> stored_stamp(std::string_view rel);
  [[nodiscard]] std::expected<std::vector<StoredBlock>, std::string> stored_blocks(std::string_view rel);
  [[nodiscard]] Done queue_terms(TermRows& terms, std::span<const TermKey> keys, std::int64_t id);
  [[nodiscard]] Done delete_terms(std::span<const TermKey> keys, std::int64_t id);
  [[nodiscard]] Done remove_block(const StoredBlock& old);
  [[nodiscard]] Done insert_block(const DocumentRows& rows, std::size_t index, TermRows& terms);
  [[nodiscard]] Done rewrite_block(const DocumentRows& rows, std::size_t index, const StoredBlock& old, bool whole,
                                   TermRows& terms);

  database::Connection& connection_;
  CachedStatement select_stamp_{"SELECT stamp,longline FROM indexed WHERE path=?"};
  CachedStatement select_blocks_{"SELECT id,at,body FROM blocks WHERE path=?"};
  CachedStatement move_block_{"UPDATE blocks SET at=? WHERE id=?"};
  CachedStatement delete_gram_{"DELETE FROM gram WHERE rowid=?"};
  CachedStatement delete_block_{"DELETE FROM blocks WHERE id=?"};
  CachedStatement update_block_{"UPDATE blocks SET at=?,body=? WHERE id=?"};
  CachedStatement delete_term_{"DELETE FROM term WHERE key=? AND id=?"};
  CachedStatement insert_block_{"INSERT INTO blocks(path,at,body) VALUES(?,?,?)"};
  CachedStatement last_insert_id_{"SELECT last_insert_rowid()"};
  CachedStatement insert_gram_{"INSERT INTO gram(rowid,body) VALUES(?,?)"};
  CachedStatement insert_term_{"INSERT OR IGNORE INTO term VALUES(?,?)"};
  CachedStatement store_stamp_{"INSERT OR REPLACE INTO indexed VALUES(?,?,?)"};
  CachedStatement remove_stamp_{"DELETE FROM indexed WHERE path=?"};
};

// Reads and normalises the document: its rows, not yet cut. Errors: those
// of reading the file (a file that is not UTF-8 too).
[[nodiscard]] std::expected<std::unique_ptr<DocumentRows>, std::string> read_document_rows(
    const ScopeDocument& document, std::string stamp);

// Creates or replaces the statistics row of `rel`.
[[nodiscard]] std::expected<void, std::string> store_analysis(const fs::path& index_folder, std::string_view rel,
                                                              std::string_view revision, const model::Metrics& metrics);

// Removes "index.sqlite" and its journal files from the index folder.
[[nodiscard]] std::expected<void, std::string> remove_index(const fs::path& index_folder);

// Runs `work()` (answering std::expected<T, std::string>) and, when it fails
// because the database is damaged, removes the database and runs it once more.
template <typename Work>
[[nodiscard]] auto rebuilding_damaged_index(const fs::path& index_folder, Work&& work) -> decltype(work()) {
  auto result = work();
  if (result || !database::is_damaged_database(result.error())) return result;
  if (auto removed = remove_index(index_folder); !removed) return std::unexpected(removed.error());
  return work();
}

}  // namespace penwick::search
