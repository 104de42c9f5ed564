#include "search/index.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "search/blocks.hpp"
#include "search/grouped_writes.hpp"
#include "search/search.hpp"
#include "search_fixture.hpp"

namespace penwick::search {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Succeeds;

class IndexDatabase : public SearchFixture {
 protected:
  // Each refresh of a document from now on leaves its rel in `refreshed`.
  void count_refreshes() {
    execute(
        "CREATE TABLE refreshed(path TEXT);"
        "CREATE TRIGGER count_refresh AFTER INSERT ON indexed BEGIN INSERT INTO refreshed VALUES(new.path); END;");
  }

  void set_write_time(const fs::path& path, fs::file_time_type time) { fs::last_write_time(path, time); }
};

TEST_F(IndexDatabase, RefreshStoresStampBlocksAndTerms) {
  add("a.md", "中文\nab\n");
  add("empty.md", "");
  add("long.md", std::string(block_bytes, 'a') + "\n");
  ASSERT_TRUE(search("中"));
  EXPECT_THAT(column("SELECT path||' '||longline FROM indexed ORDER BY path"),
              ElementsAre("a.md 0", "empty.md 0", "long.md 1"));
  EXPECT_EQ(column("SELECT stamp FROM indexed WHERE path='a.md'"),
            std::vector<std::string>{*document_stamp(documents[0].path)});
  EXPECT_THAT(column("SELECT at||':'||body FROM blocks WHERE path='a.md'"), ElementsAre("0:中文\nab\n"));
  EXPECT_THAT(column("SELECT key FROM term JOIN blocks USING(id) WHERE path='a.md' ORDER BY key"),
              ElementsAre("中", "中文", "文"));
  EXPECT_THAT(column("SELECT count(*) FROM blocks WHERE path='empty.md'"), ElementsAre("0"));
  EXPECT_THAT(column("SELECT count(*) FROM gram"), ElementsAre("3"));
}

// A paste into the middle of a long document rewrites the blocks of the
// part it falls in, not every block after it.
TEST_F(IndexDatabase, APasteRewritesOnlyTheBlocksItTouches) {
  std::string text = varied_text(5, 10000);
  const ScopeDocument document = add("long.md", text);
  ASSERT_TRUE(search("雪"));
  execute(
      "CREATE TABLE written(id INTEGER);"
      "CREATE TRIGGER count_new AFTER INSERT ON blocks BEGIN INSERT INTO written VALUES(new.id); END;"
      "CREATE TRIGGER count_rewritten AFTER UPDATE OF body ON blocks BEGIN INSERT INTO written VALUES(new.id); END;");
  text.insert(text.find('\n', text.size() / 2) + 1, varied_text(9, 60));
  testing::write_bytes(document.path, text);
  set_write_time(document.path, fs::last_write_time(document.path) + std::chrono::seconds(1));
  ASSERT_TRUE(search("雪"));
  const std::vector<std::string> written = column("SELECT count(*) FROM written");
  const std::vector<std::string> blocks = column("SELECT count(*) FROM blocks");
  EXPECT_LE(std::stoi(written.at(0)), 4) << "of " << blocks.at(0) << " blocks";
}

// An index whose rows were cut another way (as before the file kept a
// version) is dropped and built afresh; the statistics stay.
TEST_F(IndexDatabase, RowsMadeAnotherWayAreMadeAfresh) {
  add("a.md", varied_text(3, 2000));
  ASSERT_TRUE(search("雪"));
  EXPECT_THAT(column("PRAGMA user_version"), ElementsAre(std::to_string(search_rows_version)));
  ASSERT_THAT(store_analysis(index_folder, "a.md", "r1", {}), Succeeds());
  // Rows of the same stamp that a fresh index would not hold.
  execute("UPDATE blocks SET at=at+1; PRAGMA user_version=0;");
  expect_as_a_fresh_index("雪");
  EXPECT_THAT(column("PRAGMA user_version"), ElementsAre(std::to_string(search_rows_version)));
  EXPECT_THAT(column("SELECT path||revision FROM analysis"), ElementsAre("a.mdr1"));
}

TEST_F(IndexDatabase, StampIsSizeAndNanosecondsSince1970) {
  const ScopeDocument document = add("a.md", "12345");
  set_write_time(document.path, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{} +
                                                                    std::chrono::seconds(1'700'000'000) +
                                                                    std::chrono::nanoseconds(42)));
  EXPECT_EQ(document_stamp(document.path), "5-1700000000000000042");
  set_write_time(document.path, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{} +
                                                                    std::chrono::nanoseconds(7)));
  EXPECT_EQ(document_stamp(document.path), "5-7");
  set_write_time(document.path, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{} -
                                                                    std::chrono::seconds(1)));
  EXPECT_FALSE(document_stamp(document.path));
}

TEST_F(IndexDatabase, OnlyChangedDocumentsAreIndexedAgain) {
  const ScopeDocument kept = add("kept.md", "旧文一\n");
  const ScopeDocument touched = add("touched.md", "旧文二\n");
  ASSERT_TRUE(search("旧文"));
  count_refreshes();

  ASSERT_TRUE(search("旧文"));
  EXPECT_THAT(column("SELECT path FROM refreshed"), IsEmpty());

  // Same size in both; only the touched one gets a new write time.
  const auto kept_time = fs::last_write_time(kept.path);
  testing::write_bytes(kept.path, "新文一\n");
  set_write_time(kept.path, kept_time);
  testing::write_bytes(touched.path, "新文二\n");
  set_write_time(touched.path, kept_time + std::chrono::seconds(1));
  auto found = search("新文");
  ASSERT_TRUE(found) << found.error();
  EXPECT_THAT(column("SELECT path FROM refreshed"), ElementsAre("touched.md"));
  ASSERT_EQ(found->total, 1u);
  EXPECT_EQ(found->hits[0].item.rel, "touched.md");
}

TEST_F(IndexDatabase, DeletedOrDamagedDatabaseIsRebuilt) {
  add("a.md", "第一章\n李明\n");
  enum class Damage { deleted, not_a_database, pages_overwritten, fifo, folder };
  for (const Damage damage :
       {Damage::deleted, Damage::not_a_database, Damage::pages_overwritten, Damage::fifo, Damage::folder}) {
    SCOPED_TRACE(static_cast<int>(damage));
    ASSERT_TRUE(search("李明"));
    const fs::path file = index_folder / index_file_name;
    ASSERT_FALSE(fs::exists(index_folder / "index.sqlite-wal"));  // the last connection folded it in
    if (damage == Damage::deleted) {
      fs::remove(file);
    } else if (damage == Damage::not_a_database) {
      testing::write_bytes(file, "this is not a database at all" + std::string(4096, '!'));
    } else if (damage == Damage::fifo) {
      fs::remove(file);
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    } else if (damage == Damage::folder) {
      fs::remove(file);
      fs::create_directories(file / "inside");
    } else {
      // The first page (header and schema) stays; the tables' pages do not.
      const std::string bytes = testing::read_bytes(file);
      testing::write_bytes(file, bytes.substr(0, 4096) + std::string(bytes.size() - 4096, '\x5A'));
    }
    auto found = search("李明");
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->total, 1u);
    EXPECT_THAT(column("SELECT path FROM indexed"), ElementsAre("a.md"));
  }
}

TEST_F(IndexDatabase, AnIndexFolderThatIsALinkIsRefused) {
  add("a.md", "李明\n");
  fs::create_directory(folder / "elsewhere");
  fs::create_directory_symlink(folder / "elsewhere", index_folder);
  EXPECT_THAT(search("李明"), testing::FailsWith("INVALID_PATH"));
  EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
}

TEST_F(IndexDatabase, ConnectionsWaitFiveSecondsForAnotherOnesLock) {
  auto connection = open_index(index_folder);
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->busy_timeout(), std::chrono::milliseconds(5000));
}

TEST_F(IndexDatabase, FailedRefreshKeepsTheOldRows) {
  const ScopeDocument document = add("a.md", "李明\n");
  ASSERT_TRUE(search("李明"));
  const auto rows = column("SELECT id||body FROM blocks");
  // A lock held by another connection outlasts the busy time-out.
  auto holder = database::Connection::open(index_folder / index_file_name);
  ASSERT_TRUE(holder);
  ASSERT_TRUE(holder->execute("BEGIN EXCLUSIVE"));
  testing::write_bytes(document.path, "王五\n");
  auto connection = open_index(index_folder);
  ASSERT_TRUE(connection);
  ASSERT_TRUE(connection->set_busy_timeout(std::chrono::milliseconds(10)));
  EXPECT_THAT(refresh_document(*connection, index_folder, document), testing::FailsWith("database is locked"));
  ASSERT_TRUE(holder->execute("ROLLBACK"));
  EXPECT_EQ(column("SELECT id||body FROM blocks"), rows);
}

// A process killed after four documents were wholly written: while a group
// is open, some of its pages already in the log; or with every block's rows
// committed but no term row written yet. The next search indexes what the
// killed one left and ends with the rows and answers of an index built in
// one go.
TEST_F(IndexDatabase, WorkCutShortByAKillIsRedoneByTheNextSearch) {
  for (unsigned i = 0; i < 16; ++i) add(std::to_string(i) + ".md", varied_text(i, 300));
  const fs::path log = index_folder / "index.sqlite-wal";
  const fs::path committed_log_size = folder / "committed-log-size";
  struct Case {
    const char* name;
    GroupClock::duration group_length;
  };
  for (const Case& cut : {Case{"in an open group", group_time}, Case{"before the term rows", GroupClock::duration(0)}}) {
    SCOPED_TRACE(cut.name);
    fs::remove_all(index_folder);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A page cache of a few pages, so an open group spills into the log.
      auto connection = open_index(index_folder);
      if (!connection || !create_search_tables(*connection) || !connection->execute("PRAGMA cache_size=10")) {
        ::_exit(1);
      }
      DocumentIndex index(*connection);
      GroupedWriter writer(*connection, index, cut.group_length);
      for (std::size_t i = 0; i < documents.size(); ++i) {
        auto rows = read_document_rows(documents[i], *document_stamp(documents[i].path));
        if (!rows || !writer.write(**rows)) ::_exit(1);
        if (i == 3) {
          if (!writer.finish()) ::_exit(1);
          testing::write_bytes(committed_log_size, std::to_string(fs::file_size(log)));
        }
      }
      ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before the kill";
    // Before any connection opens it again: the last to close folds the log in.
    EXPECT_GT(fs::file_size(log), std::stoull(testing::read_bytes(committed_log_size)));
    EXPECT_THAT(column("SELECT count(*) FROM indexed"), ElementsAre("4"));
    expect_as_a_fresh_index("雪");
  }
}

// Term rows are written after the blocks of many documents, in key order:
// the writing cut short before or part way through them leaves those
// documents unstamped, and the next search writes their term rows again;
// a full buffer is written before more documents come.
TEST_F(IndexDatabase, TermRowsWrittenInKeyOrderComeWholeOrAgain) {
  for (unsigned i = 0; i < 12; ++i) add(std::to_string(i) + ".md", varied_text(i, 200));
  struct Case {
    const char* name;
    int rows_before_failure;  // -1: none fails
    std::size_t buffer_limit;
  };
  const Case cases[] = {{"before the first term row", 0, term_buffer_limit},
                        {"part way through", 700, term_buffer_limit},
                        {"a buffer for each document", -1, 1}};
  for (const Case& cut : cases) {
    SCOPED_TRACE(cut.name);
    fs::remove_all(index_folder);
    {
      auto connection = open_index(index_folder);
      ASSERT_TRUE(connection && create_search_tables(*connection));
      ASSERT_TRUE(connection->execute(
          "CREATE TEMP TABLE inserted(n INTEGER);"
          "CREATE TEMP TRIGGER count_rows AFTER INSERT ON main.term BEGIN INSERT INTO inserted VALUES(1); END;"
          "CREATE TEMP TRIGGER cut_short BEFORE INSERT ON main.term WHEN " +
          std::to_string(cut.rows_before_failure) +
          "=(SELECT count(*) FROM inserted) BEGIN SELECT raise(FAIL,'cut short'); END;"));
      DocumentIndex index(*connection);
      GroupedWriter writer(*connection, index, GroupClock::duration(0), cut.buffer_limit);
      for (const ScopeDocument& document : documents) {
        auto rows = read_document_rows(document, *document_stamp(document.path));
        ASSERT_TRUE(rows && writer.write(**rows));
      }
      if (cut.rows_before_failure < 0) {
        ASSERT_TRUE(writer.finish());
        EXPECT_THAT(column("SELECT count(*) FROM indexed"), ElementsAre("12"));
      } else {
        EXPECT_THAT(writer.finish(), testing::FailsWith("cut short"));
        EXPECT_THAT(column("SELECT count(*) FROM indexed"), ElementsAre("0"));
        EXPECT_THAT(column("SELECT count(*)>0 FROM blocks"), ElementsAre("1"));
      }
    }
    expect_as_a_fresh_index("雪");
  }
}

// A document whose rows take longer than a group is written over several:
// cut short after some of them, it is stale, so no search takes its rows for
// current, and the next search makes them whole.
TEST_F(IndexDatabase, ADocumentWrittenOverSeveralGroupsCountsOnlyWhenWhole) {
  const ScopeDocument document = add("long.md", varied_text(1, 3000));
  ASSERT_TRUE(search("雪"));
  testing::write_bytes(document.path, varied_text(2, 3000));
  set_write_time(document.path, fs::last_write_time(document.path) + std::chrono::seconds(1));

  auto connection = open_index(index_folder);
  ASSERT_TRUE(connection);
  // Every block a group of its own, and the fifth block's write failing.
  ASSERT_TRUE(connection->execute(
      "CREATE TEMP TABLE written(id INTEGER);"
      "CREATE TEMP TRIGGER fifth AFTER UPDATE OF body ON blocks BEGIN INSERT INTO written VALUES(new.id);"
      "SELECT raise(FAIL,'cut short') WHERE (SELECT count(*) FROM written)=5; END;"));
  DocumentIndex index(*connection);
  GroupedWriter writer(*connection, index, std::chrono::nanoseconds(0));
  auto rows = read_document_rows(document, *document_stamp(document.path));
  ASSERT_TRUE(rows);
  const std::vector<std::string> before = column("SELECT id||body FROM blocks ORDER BY id");
  EXPECT_THAT(writer.write(**rows), testing::FailsWith("cut short"));
  EXPECT_NE(column("SELECT id||body FROM blocks ORDER BY id"), before);  // four groups went through
  EXPECT_THAT(column("SELECT count(*) FROM indexed WHERE path='long.md'"), ElementsAre("0"));
  expect_as_a_fresh_index("雪");
}

// Only the search that holds the index's writer lock writes rows; one that
// meets the lock held answers from the documents' text and writes nothing.
TEST_F(IndexDatabase, ASearchWritesOnlyWhenNoOtherSearchWrites) {
  for (unsigned i = 0; i < 8; ++i) add(std::to_string(i) + ".md", varied_text(i, 200));
  fs::create_directories(index_folder);
  auto held = database::try_lock_cache_file(index_folder, writer_lock_name);
  ASSERT_TRUE(held && *held);
  std::vector<model::SearchResult> answers;
  for (const std::size_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    auto found = search_library(index_folder, documents, "山路", 0, threads);
    ASSERT_TRUE(found) << found.error();
    answers.push_back(*found);
    EXPECT_THAT(column("SELECT count(*) FROM indexed"), ElementsAre("0"));
  }
  held->reset();
  auto written = search("山路");
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(answers[0], *written);
  EXPECT_EQ(answers[1], *written);
  EXPECT_THAT(column("SELECT count(*) FROM indexed"), ElementsAre("8"));
}

// Another connection holds a write for longer than a search waits: the
// search answers what it found, whether it meets the lock making what an
// index lacks or writing a changed document, and a later search writes
// what it could not.
TEST_F(IndexDatabase, ASearchAnswersWhileAnotherConnectionHoldsAWrite) {
  for (unsigned i = 0; i < 8; ++i) add(std::to_string(i) + ".md", varied_text(i, 200));
  auto expected = search("山路");
  ASSERT_TRUE(expected) << expected.error();
  struct Case {
    const char* name;
    bool changed;  // a document changed since the index was written
  };
  for (const Case& held : {Case{"every document current", false}, Case{"a changed document", true}}) {
    for (const std::size_t threads : {1, 4}) {
      SCOPED_TRACE(std::string(held.name) + ", threads " + std::to_string(threads));
      // As an index whose first search was cut short before it ended.
      execute("DROP INDEX IF EXISTS term_id");
      if (held.changed) {
        testing::write_bytes(documents[2].path, varied_text(2, 200));
        set_write_time(documents[2].path, fs::last_write_time(documents[2].path) + std::chrono::seconds(1));
      }
      auto holder = database::Connection::open(index_folder / index_file_name);
      ASSERT_TRUE(holder && holder->execute("BEGIN IMMEDIATE"));
      auto found = search_library(index_folder, documents, "山路", 0, threads);
      ASSERT_TRUE(found) << found.error();
      EXPECT_EQ(*found, *expected);
      ASSERT_TRUE(holder->execute("ROLLBACK"));
    }
    if (held.changed) {
      expect_as_a_fresh_index("山路");
      EXPECT_THAT(column("SELECT count(*) FROM indexed"), ElementsAre("8"));
    }
  }
}

// Another process rewrites a document over two transactions (its stamp
// gone and half its blocks rewritten, then the rest and its stamp), as a
// writer of a long document does: a search reads the document's stamp and
// blocks in one snapshot, so it finds the document whole, old or new, or
// stale and searched in its text, never half of each.
TEST_F(IndexDatabase, AStampAndItsBlocksAreReadInOneSnapshot) {
  std::string text;
  for (int line = 0; text.size() < 6 * block_bytes; ++line) text += "甲乙丙丁戊己庚辛壬癸，甲子。\n";
  const ScopeDocument document = add("long.md", text);
  auto whole = search("甲");
  ASSERT_TRUE(whole) << whole.error();
  const std::vector<std::string> ids = column("SELECT id FROM blocks ORDER BY at");
  ASSERT_GE(ids.size(), 6u);
  const std::string stamp = column("SELECT stamp FROM indexed").at(0);
  // The rewritten text has no 甲: its term rows are left as they were, so
  // the same blocks are selected and their text holds none.
  auto held = database::try_lock_cache_file(index_folder, writer_lock_name);
  ASSERT_TRUE(held && *held);
  std::atomic<bool> searching = true;
  std::thread rewriting([&] {
    auto writer = database::Connection::open(index_folder / index_file_name);
    ASSERT_TRUE(writer && writer->set_busy_timeout(std::chrono::seconds(5)));
    const std::string half = ids[ids.size() / 2];
    for (bool to_new = true; searching; to_new = !to_new) {
      const std::string body = to_new ? "replace(body,'甲','乾')" : "replace(body,'乾','甲')";
      ASSERT_TRUE(writer->execute("BEGIN IMMEDIATE; DELETE FROM indexed; UPDATE blocks SET body=" + body +
                                  " WHERE id<" + half + "; COMMIT"));
      ASSERT_TRUE(writer->execute("BEGIN IMMEDIATE; UPDATE blocks SET body=" + body + " WHERE id>=" + half +
                                  "; INSERT INTO indexed VALUES('long.md','" + stamp + "',0); COMMIT"));
    }
  });
  for (int round = 0; round < 300; ++round) {
    auto found = search("甲");
    ASSERT_TRUE(found) << found.error();
    if (found->total != 0 && found->total != whole->total) {
      ADD_FAILURE() << "half old, half new: " << found->total << " of " << whole->total;
      break;
    }
  }
  searching = false;
  rewriting.join();
}

// Statistics stored one after another while a first search writes an
// index whose term table is already large (the rows of documents that left
// the scope stay): none waits on the search for much longer than a group
// lasts, nowhere near its busy time-out, however large the table.
TEST_F(IndexDatabase, StatisticsStoredDuringAFirstSearchWaitLittle) {
  for (unsigned i = 0; i < 8; ++i) add(std::to_string(i) + ".md", varied_text(i, 300));
  {
    auto connection = open_index(index_folder);
    ASSERT_TRUE(connection && create_search_tables(*connection));
    // Eight million rows in key order, with ids no block of the scope takes.
    ASSERT_TRUE(connection->execute(
        "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x+1 FROM n LIMIT 8000000) "
        "INSERT INTO term SELECT char(19968+x/2000), 1000000000+x%2000 FROM n"));
  }
  constexpr auto longest_wait = std::chrono::seconds(2);  // four groups
  std::atomic<bool> searching = true;
  std::thread storing([&] {
    auto connection = open_index(index_folder);
    ASSERT_TRUE(connection && connection->set_busy_timeout(longest_wait) && connection->execute(analysis_schema));
    for (int store = 0; searching; ++store) {
      EXPECT_THAT(CachedStatement("INSERT OR REPLACE INTO analysis VALUES('a.md',?,0,0,0,'[]')")
                      .run(*connection, std::to_string(store)),
                  Succeeds());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  auto found = search("山路");
  searching = false;
  storing.join();
  ASSERT_TRUE(found) << found.error();
  EXPECT_THAT(column("SELECT count(*) FROM indexed"), ElementsAre("8"));
}

TEST_F(IndexDatabase, AnalysisKeepsTheLatestRowPerRel) {
  model::Metrics first{1, 2, 3, {{0, 1, 1, "第一章"}}};
  model::Metrics second{10, 20, 30, {{0, 1, 1, "序"}, {5, 3, 2, "\"引\""}}};
  EXPECT_THAT(store_analysis(index_folder, "卷/a.md", "r1", first), Succeeds());
  EXPECT_THAT(store_analysis(index_folder, "卷/a.md", "r2", second), Succeeds());
  EXPECT_THAT(store_analysis(index_folder, "none.md", "r3", {}), Succeeds());
  EXPECT_THAT(column("SELECT path||'|'||revision||'|'||words||'|'||characters||'|'||lines||'|'||headings"
                     " FROM analysis ORDER BY path"),
              ElementsAre("none.md|r3|0|0|0|[]",
                          "卷/a.md|r2|10|20|30|[{\"from\":0,\"line\":1,\"level\":1,\"title\":\"序\"},"
                          "{\"from\":5,\"line\":3,\"level\":2,\"title\":\"\\\"引\\\"\"}]"));
}

}  // namespace
}  // namespace penwick::search
