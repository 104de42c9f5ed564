/*
 * Exercises the SQLite wrapper against real files in a temporary folder. The tests cover bound
 * values surviving a reopen, failures that carry SQLite's own message text, a transaction rolling
 * back unless it is committed, and `open_cache` clearing anything that is not a regular file from
 * its file or journal names. `rows_of` and `opened` record a failed expectation and carry on, so
 * one broken step does not hide the rest.
 */
#include "database/database.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>
#include <vector>

#include "support/test_support.hpp"

namespace penwick::database {
namespace {

using testing::FailsWith;
using testing::Succeeds;
using testing::TempFolder;

using Row = std::pair<std::string, std::int64_t>;

// Rows come back ordered by `n`. Reading stops at the first step that is not a row, and a failed
// prepare yields no rows.
std::vector<Row> rows_of(Connection& connection) {
  auto select = connection.prepare("SELECT name, n FROM t ORDER BY n");
  EXPECT_THAT(select, Succeeds());
  std::vector<Row> rows;
  while (select && select->step() == Step::row) {
    rows.emplace_back(std::string(select->column_text(0)), select->column_int64(1));
  }
  return rows;
}

Connection opened(const std::filesystem::path& file) {
  auto connection = Connection::open(file);
  EXPECT_THAT(connection, Succeeds());
  // On failure the expectation has already been recorded, and `value()` then throws, which ends
  // the test.
  return std::move(connection.value());
}

TEST(Database, CreatesTheFileAndReadsBackBoundValues) {
  TempFolder folder;
  const auto file = folder / "a.sqlite";
  {
    Connection connection = opened(file);
    ASSERT_THAT(connection.execute("CREATE TABLE t(name TEXT, n INTEGER); INSERT INTO t VALUES('one', 1);"),
                Succeeds());
    auto insert = connection.prepare("INSERT INTO t VALUES(?, ?)");
    ASSERT_THAT(insert, Succeeds());
    // Reused with reset; text with an embedded zero byte and non-ASCII keeps its bytes.
    for (const Row& row : {Row{std::string("z\0文", 5), -7}, Row{"big", INT64_MAX}}) {
      ASSERT_THAT(insert->bind_text(1, row.first), Succeeds());
      ASSERT_THAT(insert->bind_int64(2, row.second), Succeeds());
      ASSERT_EQ(insert->step(), Step::done);
      ASSERT_THAT(insert->reset(), Succeeds());
    }
  }
  Connection reopened = opened(file);
  // Ordering by `n` puts -7, 1 and `INT64_MAX` in that order, whatever order they were inserted
  // in.
  EXPECT_EQ(rows_of(reopened), (std::vector<Row>{{std::string("z\0文", 5), -7}, {"one", 1}, {"big", INT64_MAX}}));

  auto nulls = reopened.prepare("SELECT NULL, 1");
  ASSERT_THAT(nulls, Succeeds());
  ASSERT_EQ(nulls->step(), Step::row);
  EXPECT_TRUE(nulls->column_is_null(0));
  EXPECT_FALSE(nulls->column_is_null(1));
  // Text read from a NULL column comes back as an empty view.
  EXPECT_EQ(nulls->column_text(0), "");
  EXPECT_EQ(nulls->step(), Step::done);
}

TEST(Database, FailuresAnswerSqliteOwnMessage) {
  TempFolder folder;
  Connection connection = opened(folder / "a.sqlite");
  EXPECT_THAT(connection.prepare("SELECT * FROM missing"), FailsWith("no such table: missing"));
  // The CREATE before the bad token ran, since the inserts below rely on table `t` existing.
  EXPECT_THAT(connection.execute("CREATE TABLE t(a PRIMARY KEY); NOPE"), FailsWith("near \"NOPE\": syntax error"));
  // The batch ran up to the failing statement.
  EXPECT_THAT(connection.execute("INSERT INTO t VALUES(1); INSERT INTO t VALUES(1);"),
              FailsWith("UNIQUE constraint failed: t.a"));
  auto insert = connection.prepare("INSERT INTO t VALUES(?)");
  ASSERT_THAT(insert, Succeeds());
  // The statement has one parameter, so index 2 is out of range.
  EXPECT_THAT(insert->bind_int64(2, 0), FailsWith("column index out of range"));
  ASSERT_THAT(insert->bind_int64(1, 1), Succeeds());
  // The value 1 is already in the table from the first insert of the batch above, so the step
  // fails on the unique key.
  EXPECT_THAT(insert->step(), FailsWith("UNIQUE constraint failed: t.a"));

  // The parent folders do not exist, and open does not create them.
  EXPECT_THAT(Connection::open(folder / "no" / "such" / "folder.sqlite"), FailsWith("unable to open database file"));
  // Without a connection, or with one whose last failure was another, the
  // code's own text.
  constexpr int busy = 5;  // SQLITE_BUSY
  EXPECT_EQ(sqlite_error_text(busy), "database is locked");
}

TEST(Database, TransactionRollsBackUnlessCommitted) {
  TempFolder folder;
  Connection connection = opened(folder / "a.sqlite");
  ASSERT_THAT(connection.execute("CREATE TABLE t(name TEXT, n INTEGER)"), Succeeds());
  {
    // `begin` takes the whole statement that opens the transaction, so the mode is the caller's
    // choice.
    auto transaction = Transaction::begin(connection, "BEGIN DEFERRED");
    ASSERT_THAT(transaction, Succeeds());
    EXPECT_TRUE(connection.in_transaction());
    ASSERT_THAT(connection.execute("INSERT INTO t VALUES('kept', 1)"), Succeeds());
    ASSERT_THAT(transaction->commit(), Succeeds());
  }
  {
    auto transaction = Transaction::begin(connection, "BEGIN IMMEDIATE");
    ASSERT_THAT(transaction, Succeeds());
    ASSERT_THAT(connection.execute("DELETE FROM t; INSERT INTO t VALUES('dropped', 2)"), Succeeds());
    // The outer transaction is still open. Leaving the block without `commit` then rolls back both
    // the DELETE and the INSERT.
    EXPECT_THAT(Transaction::begin(connection, "BEGIN"),
                FailsWith("cannot start a transaction within a transaction"));
  }
  EXPECT_FALSE(connection.in_transaction());
  // Only the committed row remains.
  EXPECT_EQ(rows_of(connection), (std::vector<Row>{{"kept", 1}}));
}

// A cache file or journal name taken by anything but a regular file would
// fail every use, or wait forever on a FIFO: it is cleared away.
TEST(CacheDatabase, WhatIsNoRegularFileAtItsNamesMakesWayForANewFile) {
  TempFolder folder;
  // Each case gets its own cache folder, so the cases do not disturb one another.
  const auto folder_of = [&](std::string_view name) { return folder / name; };
  const struct {
    std::string_view name;
    std::string_view suffix;
    char kind;  // 'd' folder with a file, 'p' FIFO, 'l' link
  } cases[] = {
      {"folder", "", 'd'}, {"fifo", "", 'p'}, {"link", "", 'l'}, {"fifo-wal", "-wal", 'p'}, {"folder-shm", "-shm", 'd'},
  };
  // This file is the link's target; reading it back at the end shows that nothing was written
  // through the link.
  testing::write_bytes(folder / "target", "kept");
  for (const auto& [name, suffix, kind] : cases) {
    SCOPED_TRACE(name);
    const std::filesystem::path cache = folder_of(name);
    std::filesystem::create_directories(cache);
    // The occupied name is the database file itself or one of its "-wal" or "-shm" journal names.
    const std::filesystem::path taken = cache / ("cache.sqlite" + std::string(suffix));
    if (kind == 'd') {
      std::filesystem::create_directories(taken);
      testing::write_bytes(taken / "inside", "x");
    }
    if (kind == 'p') {
      ASSERT_EQ(::mkfifo(taken.c_str(), 0644), 0);
    }
    if (kind == 'l') std::filesystem::create_symlink(folder / "target", taken);
    auto connection = open_cache(cache, "cache.sqlite");
    ASSERT_THAT(connection, Succeeds());
    EXPECT_THAT(connection->execute("CREATE TABLE t(name TEXT, n INTEGER)"), Succeeds());
    // `symlink_status` makes a link left at the name fail this check instead of being followed.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(cache / "cache.sqlite")));
  }
  EXPECT_EQ(testing::read_bytes(folder / "target"), "kept");

  // A link standing for the folder is refused; its target receives nothing.
  std::filesystem::create_directory(folder / "real");
  std::filesystem::create_directory_symlink(folder / "real", folder / "linked");
  // The folder check happens before any file is made, so `real` stays empty.
  EXPECT_THAT(open_cache(folder / "linked", "cache.sqlite"), FailsWith("INVALID_PATH"));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "real"));
}

}  // namespace
}  // namespace penwick::database
