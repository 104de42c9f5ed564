/*
 * Checks outline_book, which answers one OutlineEntry per scope document, in scope order, and
 * keeps a summary cache table in a database in the index folder. The fixture writes files under a
 * temporary root and reads the table through fresh connections. Rewriting rows with `marker` shows
 * whether a later call reused a row or analysed the document again. The cases cover row reuse,
 * unreadable documents, a scope large enough for several threads, and a cache that cannot be used.
 */
#include <string>
#include <vector>

#include "database/database.hpp"
#include "files/files.hpp"
#include "outline/outline.hpp"
#include "text/revision.hpp"
#include "support/test_support.hpp"

namespace penwick::outline {
namespace {

using model::OutlineEntry;
using model::Summary;
using testing::FailsWith;

// A summary no analysis gives: a row answered with it was not recomputed.
const Summary marker{999, 999, "cached", {}};

class BookOutline : public ::testing::Test {
 protected:
  penwick::testing::TempFolder folder;
  fs::path root = folder / "root";
  fs::path index_folder = folder / "index";
  std::vector<search::ScopeDocument> documents;

  void add(std::string_view rel, std::string_view bytes) {
    // Rels may hold non-ASCII characters, so the path is built from their UTF-8 bytes.
    const fs::path path = root / fs::path(std::u8string(rel.begin(), rel.end()));
    fs::create_directories(path.parent_path());
    penwick::testing::write_bytes(path, bytes);
    documents.push_back({{"managed", std::string(rel)}, path});
  }

  std::expected<std::vector<OutlineEntry>, std::string> outline() { return outline_book(documents, index_folder); }

  // The summaries the call answered, in order.
  std::vector<Summary> summaries() {
    auto entries = outline();
    EXPECT_TRUE(entries) << entries.error();
    std::vector<Summary> found;
    for (const OutlineEntry& entry : entries.value_or(std::vector<OutlineEntry>{})) found.push_back(entry.summary);
    return found;
  }

  database::Connection cache() {
    auto connection = database::Connection::open(index_folder / search::index_file_name);
    EXPECT_TRUE(connection) << connection.error();
    return std::move(*connection);
  }

  void execute(std::string_view sql) { ASSERT_TRUE(cache().execute(sql)); }

  // "rel revision summary" of every cache row, by rel.
  std::vector<std::string> rows() {
    return column("SELECT rel||' '||revision||' '||summary FROM book_outline_v12 ORDER BY rel");
  }

  // The first column of every row `sql` yields.
  std::vector<std::string> column(std::string_view sql) {
    database::Connection connection = cache();
    auto select = connection.prepare(sql);
    EXPECT_TRUE(select) << select.error();
    std::vector<std::string> found;
    // A failed step counts as done, so a read error ends the loop.
    while (select && select->step().value_or(database::Step::done) == database::Step::row) {
      found.emplace_back(select->column_text(0));
    }
    return found;
  }

  void mark_every_row() {
    execute("UPDATE book_outline_v12 SET summary='" + model::write_summary(marker).value() + "'");
  }
};

TEST_F(BookOutline, AnswersEachDocumentWithTheRevisionOfItsBytes) {
  const std::string crlf = "\xEF\xBB\xBF# 卷一\r\n\r\n第一章 起\r\n正文。";
  add("b/一.md", crlf);
  add("a.md", "");
  auto entries = outline();
  ASSERT_TRUE(entries) << entries.error();
  // Entries follow the order of `documents`, while rows() sorts by rel. A heading's "from" is an
  // editor position: the mark is not counted and each CRLF is one unit, so "第一章 起" after "#
  // 卷一\r\n\r\n" starts at 6.
  EXPECT_EQ(*entries, (std::vector<OutlineEntry>{
                          {{"managed", "b/一.md"},
                           text::content_revision(crlf),
                           {8, 15, "卷一", {{0, 1, 1, "卷一"}, {6, 3, 2, "第一章 起"}}}},
                          {{"managed", "a.md"}, text::content_revision(""), {0, 0, "", {}}},
                      }));
  EXPECT_EQ(rows(), (std::vector<std::string>{
                        "a.md " + text::content_revision("") + R"( {"words":0,"units":0,"title":"","headings":[]})",
                        "b/一.md " + text::content_revision(crlf) +
                            R"( {"words":8,"units":15,"title":"卷一","headings":[{"from":0,"line":1,"level":1,)"
                            R"("title":"卷一"},{"from":6,"line":3,"level":2,"title":"第一章 起"}]})",
                    }));
}

TEST_F(BookOutline, AnalysesOnlyDocumentsWithoutARowForTheirRevision) {
  add("a.md", "第一章\n");
  add("b.md", "第二章\n");
  add("c.md", "第三章\n");
  ASSERT_EQ(summaries().size(), 3u);
  mark_every_row();
  // Every answer is the marker, so no document was analysed again.
  EXPECT_EQ(summaries(), (std::vector<Summary>{marker, marker, marker}));

  // A changed document and a damaged row are analysed again and their rows
  // replaced; the same content under a new rel is analysed too.
  penwick::testing::write_bytes(documents[1].path, "第二章 改\n");
  // With "x" appended, the stored summary no longer reads as a summary.
  execute("UPDATE book_outline_v12 SET summary=summary||'x' WHERE rel='c.md'");
  add("d.md", "第一章\n");
  const Summary first{3, 4, "第一章", {{0, 1, 2, "第一章"}}};
  const Summary second{4, 6, "第二章 改", {{0, 1, 2, "第二章 改"}}};
  const Summary third{3, 4, "第三章", {{0, 1, 2, "第三章"}}};
  // a.md keeps its marker row. The other three are analysed: b.md's bytes changed, c.md's row is
  // damaged, and d.md is a new rel with a.md's content.
  EXPECT_EQ(summaries(), (std::vector<Summary>{marker, second, third, first}));
  EXPECT_EQ(rows().size(), 4u);
  // A third call gives the same answers from the four stored rows.
  EXPECT_EQ(summaries(), (std::vector<Summary>{marker, second, third, first}));
}

TEST_F(BookOutline, AnUnreadableDocumentFailsTheWholeCall) {
  add("a.md", "第一章\n");
  add("b.md", "\xFF第二章\n");
  add("c.md", "第三章\n");
  // The call fails at b.md; a.md was stored before it, and c.md after it never was.
  EXPECT_THAT(outline(), FailsWith(files::not_utf8));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_TRUE(rows()[0].starts_with("a.md "));

  documents[1].path = root / "missing.md";
  EXPECT_THAT(outline(), testing::FailsStartingWith("No such file or directory"));
  fs::create_directories(root / "folder.md");
  documents[1].path = root / "folder.md";
  EXPECT_THAT(outline(), FailsWith(files::not_plain_file));
}

// A scope large enough to be outlined on several threads answers in its
// own order, and stores rows for exactly the documents before the first
// that cannot be read.
TEST_F(BookOutline, ALargeScopeAnswersInOrderOnSeveralThreads) {
  constexpr int count = 300;
  // Rels 1000 to 1299 sort in the order they were added, so rows() follows document order.
  for (int i = 0; i < count; ++i) add(std::to_string(1000 + i) + ".md", "第" + std::to_string(i) + "章\n");
  penwick::testing::write_bytes(documents[200].path, "\xFF");
  EXPECT_THAT(outline(), FailsWith(files::not_utf8));
  // Only documents 0 to 199 got rows; the last of them, 1199.md, sits just before the bad
  // document.
  EXPECT_EQ(rows().size(), 200u);
  EXPECT_TRUE(rows().back().starts_with("1199.md "));

  penwick::testing::write_bytes(documents[200].path, "第200章\n");
  auto entries = outline();
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_EQ(entries->size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ((*entries)[i].at, documents[i].item);
    EXPECT_EQ((*entries)[i].summary.title, "第" + std::to_string(i) + "章");
  }
  mark_every_row();
  // After the bad file is fixed, all 300 rows exist and every answer comes from them.
  EXPECT_EQ(summaries(), std::vector<Summary>(count, marker));
}

TEST_F(BookOutline, ACacheThatCannotBeUsedStillGivesTheOutline) {
  add("a.md", "第一章\n");
  const std::vector<Summary> expected{{3, 4, "第一章", {{0, 1, 2, "第一章"}}}};
  {
    SCOPED_TRACE("the index folder is a file");
    // A file where the index folder should be keeps the database from opening.
    penwick::testing::write_bytes(index_folder, "");
    EXPECT_EQ(summaries(), expected);
    fs::remove(index_folder);
  }
  {
    SCOPED_TRACE("the database is not a database");
    fs::create_directories(index_folder);
    penwick::testing::write_bytes(index_folder / search::index_file_name, std::string(4096, 'x'));
    EXPECT_EQ(summaries(), expected);
    fs::remove_all(index_folder);
  }
  {
    SCOPED_TRACE("the table cannot be read or written");
    fs::create_directories(index_folder);
    // The table has the cache's name but only a rel column.
    execute("CREATE TABLE book_outline_v12(rel TEXT)");
    EXPECT_EQ(summaries(), expected);
    // The outline was still given, and no row went into the unusable table.
    EXPECT_EQ(column("SELECT rel FROM book_outline_v12"), std::vector<std::string>{});
  }
}

TEST_F(BookOutline, AnEmptyScopeStillCreatesTheCache) {
  EXPECT_EQ(summaries(), std::vector<Summary>{});
  // column() expects its query to prepare, so this also shows the call created the table.
  EXPECT_EQ(rows(), std::vector<std::string>{});
}

}  // namespace
}  // namespace penwick::outline
