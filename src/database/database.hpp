// A thin layer over SQLite: a connection, prepared statements and
// transactions, each closed, finalised or rolled back by its destructor.
// Every failure is the SQLite library's message (sqlite_error_text).
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_lock.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace penwick::database {

// The SQLite library's message for a call that returned `result_code`: the
// connection's own message when it describes that failure (it may name a
// table or column), else the generic text of the code.
[[nodiscard]] std::string sqlite_error_text(int result_code, sqlite3* connection = nullptr);

// Whether `error`, a failure of this layer, says that the file is not a
// database or that the database is damaged: only making the file again
// mends that.
[[nodiscard]] bool is_damaged_database(std::string_view error);

// What SQLite keeps beside a database file: its name and each of these.
inline constexpr std::string_view journal_suffixes[] = {"-wal", "-shm", "-journal"};

enum class Step { row, done };

// One prepared statement; finalised when it goes away, which must happen
// before its connection goes away.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  // Parameters are numbered from 1; text is copied.
  [[nodiscard]] std::expected<void, std::string> bind_text(int index, std::string_view text);
  [[nodiscard]] std::expected<void, std::string> bind_int64(int index, std::int64_t value);

  // Runs to the next row, or to the end.
  [[nodiscard]] std::expected<Step, std::string> step();
  // Makes the statement ready to run again; the bindings stay.
  [[nodiscard]] std::expected<void, std::string> reset();

  // Columns of the current row, numbered from 0. The text stays valid until
  // the next step or reset; null reads as "" and 0.
  [[nodiscard]] std::string_view column_text(int column) const;
  [[nodiscard]] std::int64_t column_int64(int column) const;
  [[nodiscard]] bool column_is_null(int column) const;

 private:
  friend class Connection;
  explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}

  sqlite3_stmt* handle_;
};

// One connection to one database file, closed when it goes away.
class Connection {
 public:
  // Opens for reading and writing, creating the file when it is missing.
  [[nodiscard]] static std::expected<Connection, std::string> open(const std::filesystem::path& file);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  ~Connection();

  // Runs every statement of `sql` in turn, stopping at the first failure.
  [[nodiscard]] std::expected<void, std::string> execute(std::string_view sql);
  // How long a statement waits for another connection's lock before it
  // fails as busy. It tries again every millisecond, where SQLite's own
  // time-out sleeps up to 100 ms between tries: a writer that commits in
  // short groups frees the lock only for a moment between two of them.
  [[nodiscard]] std::expected<void, std::string> set_busy_timeout(std::chrono::milliseconds wait);
  // The wait `set_busy_timeout` set; none until then.
  [[nodiscard]] std::chrono::milliseconds busy_timeout() const;
  // Prepares the one statement `sql` holds.
  [[nodiscard]] std::expected<Statement, std::string> prepare(std::string_view sql);
  // True while a transaction is open, including one SQLite has not yet ended
  // after a failed COMMIT.
  [[nodiscard]] bool in_transaction() const;

 private:
  struct BusyWait;
  explicit Connection(sqlite3* handle);

  sqlite3* handle_;
  std::unique_ptr<BusyWait> busy_wait_;  // where SQLite's busy handler keeps its count
};

// Opens (creating) the database file `name` in `folder`, a file that only
// keeps what can be derived again. `folder` is made with its parents; a link
// standing at `folder` itself gives "INVALID_PATH", since the files would
// land wherever it leads. Anything but a regular file at the file's name or a
// journal name (a folder, a FIFO, a link) is removed first: SQLite would fail
// on it, or wait on it, at every use. Errors: the I/O error text of the
// folder and of the removal, else the SQLite text.
[[nodiscard]] std::expected<Connection, std::string> open_cache(const std::filesystem::path& folder,
                                                                std::string_view name);

// The exclusive lock of the file `name` in `folder`, which `open_cache` made,
// for work on a cache that one holder at a time may do: none, at once, when
// another holder (in this process or another) keeps it. The file is made when
// missing, and anything but a regular file at its name is removed first, as
// `open_cache` does. The lock lasts until the object goes away, or its
// process ends. Errors: the I/O error text.
[[nodiscard]] std::expected<std::optional<platform::LockFile>, std::string> try_lock_cache_file(
    const std::filesystem::path& folder, std::string_view name);

// A transaction begun with `begin_sql` ("BEGIN DEFERRED", "BEGIN IMMEDIATE");
// rolled back when it goes away while still open, so a failed step leaves
// the database as it was. Statements run inside it must go away first.
class Transaction {
 public:
  [[nodiscard]] static std::expected<Transaction, std::string> begin(Connection& connection,
                                                                     std::string_view begin_sql);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  [[nodiscard]] std::expected<void, std::string> commit();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}

  Connection* connection_;  // null once moved from
};

}  // namespace penwick::database
