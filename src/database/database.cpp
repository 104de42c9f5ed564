#include "database/database.hpp"

#include <cassert>
#include <thread>
#include <utility>

#include <sqlite3.h>

namespace penwick::database {
namespace {

std::unexpected<std::string> failure(int result_code, sqlite3* connection) {
  return std::unexpected(sqlite_error_text(result_code, connection));
}

}  // namespace

std::string sqlite_error_text(int result_code, sqlite3* connection) {
  // The connection's message belongs to its last failed call; after some
  // failures (a closed handle, an out-of-memory open) it describes another.
  if (connection != nullptr && (sqlite3_errcode(connection) & 0xff) == (result_code & 0xff)) {
    return sqlite3_errmsg(connection);
  }
  return sqlite3_errstr(result_code);
}

bool is_damaged_database(std::string_view error) {
  // A damaged schema has a message of its own, naming the object.
  return error == sqlite3_errstr(SQLITE_NOTADB) || error == sqlite3_errstr(SQLITE_CORRUPT) ||
         error.starts_with("malformed database schema");
}

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Statement::~Statement() { sqlite3_finalize(handle_); }

std::expected<void, std::string> Statement::bind_text(int index, std::string_view text) {
  const int result = sqlite3_bind_text64(handle_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (result != SQLITE_OK) return failure(result, sqlite3_db_handle(handle_));
  return {};
}

std::expected<void, std::string> Statement::bind_int64(int index, std::int64_t value) {
  const int result = sqlite3_bind_int64(handle_, index, value);
  if (result != SQLITE_OK) return failure(result, sqlite3_db_handle(handle_));
  return {};
}

std::expected<Step, std::string> Statement::step() {
  const int result = sqlite3_step(handle_);
  if (result == SQLITE_ROW) return Step::row;
  if (result == SQLITE_DONE) return Step::done;
  return failure(result, sqlite3_db_handle(handle_));
}

std::expected<void, std::string> Statement::reset() {
  const int result = sqlite3_reset(handle_);
  if (result != SQLITE_OK) return failure(result, sqlite3_db_handle(handle_));
  return {};
}

std::string_view Statement::column_text(int column) const {
  // The text pointer first, then its length: asking the length first could
  // make SQLite convert the value a second time.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(handle_, column))};
}

std::int64_t Statement::column_int64(int column) const { return sqlite3_column_int64(handle_, column); }

bool Statement::column_is_null(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }

// ---- Connection ----

std::expected<Connection, std::string> Connection::open(const std::filesystem::path& file) {
  // SQLite counts its memory under one process-wide mutex unless told not
  // to before its first use: connections on several threads queue on it.
  static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)configured;
  sqlite3* handle = nullptr;
  const int result = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite hands out a handle even when opening fails; it carries the message.
  Connection connection(handle);
  if (result != SQLITE_OK) return failure(result, handle);
  return connection;
}

struct Connection::BusyWait {
  std::chrono::milliseconds limit{0};
  std::chrono::steady_clock::time_point since;  // of the wait going on
};

Connection::Connection(sqlite3* handle) : handle_(handle), busy_wait_(std::make_unique<BusyWait>()) {}

Connection::Connection(Connection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), busy_wait_(std::move(other.busy_wait_)) {}

Connection::~Connection() { sqlite3_close_v2(handle_); }

std::expected<void, std::string> Connection::execute(std::string_view sql) {
  const std::string terminated(sql);
  const int result = sqlite3_exec(handle_, terminated.c_str(), nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) return failure(result, handle_);
  return {};
}

std::expected<void, std::string> Connection::set_busy_timeout(std::chrono::milliseconds wait) {
  busy_wait_->limit = wait;
  const int result = sqlite3_busy_handler(
      handle_,
      // `tries` counts the calls before this one for the same lock.
      [](void* context, int tries) -> int {
        auto& busy = *static_cast<BusyWait*>(context);
        const auto now = std::chrono::steady_clock::now();
        if (tries == 0) busy.since = now;
        if (now - busy.since >= busy.limit) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
      },
      busy_wait_.get());
  if (result != SQLITE_OK) return failure(result, handle_);
  return {};
}

std::chrono::milliseconds Connection::busy_timeout() const { return busy_wait_->limit; }

std::expected<Statement, std::string> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* handle = nullptr;
  const int result = sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
  if (result != SQLITE_OK) return failure(result, handle_);
  assert(handle != nullptr && "prepare needs one statement, not blank text");
  return Statement(handle);
}

bool Connection::in_transaction() const { return sqlite3_get_autocommit(handle_) == 0; }

// ---- Transaction ----

std::expected<Transaction, std::string> Transaction::begin(Connection& connection, std::string_view begin_sql) {
  if (auto begun = connection.execute(begin_sql); !begun) return std::unexpected(begun.error());
  return Transaction(connection);
}

Transaction::Transaction(Transaction&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}

Transaction::~Transaction() {
  // A failed rollback leaves nothing to do: closing the connection rolls
  // back whatever is still open.
  if (connection_ != nullptr && connection_->in_transaction()) (void)connection_->execute("ROLLBACK");
}

std::expected<void, std::string> Transaction::commit() { return connection_->execute("COMMIT"); }

}  // namespace penwick::database
