/*
 * Tests the library search and analysis-cache commands against a real library folder. Each test
 * writes documents into the library, then either calls collect_scope_documents directly or sends a
 * JSON payload through run_command_task and compares the reply with an exact JSON or error reply.
 * Scope tests pin the tree order of documents. Find tests pin paging, the order of argument
 * checks, and that bad arguments never create the search index. Cache tests read the analysis
 * table straight from the index database.
 */
#include "ipc/search_commands.hpp"

#include "command_fixture.hpp"
#include "database/database.hpp"
#include "ipc/scope.hpp"

namespace penwick::ipc {
namespace {

class SearchCommands : public CommandFixture {
 protected:
  // The index database, index.sqlite, lives in this folder; its absence shows that no command has
  // opened the index yet.
  fs::path index_folder = folder / "Documents" / "Penwick" / ".penwick";

  void SetUp() override { load(); }

  // Builds the JSON for an item by plain concatenation without escaping. For example,
  // item("b/c.md") gives {"root":"managed","rel":"b/c.md"}. A rel containing a quote or backslash
  // would break the payload.
  static std::string item(std::string_view rel, std::string_view root = "managed") {
    return R"({"root":")" + std::string(root) + R"(","rel":")" + std::string(rel) + R"("})";
  }

  // `offset` is spliced in as raw JSON text, so callers can pass "null", "0", "-1" or "2.5". An
  // empty offset leaves the key out entirely.
  Reply find(std::string_view at, std::string_view query, std::string_view offset = "") {
    std::string payload = R"({"at":)" + std::string(at) + R"(,"query":")" + std::string(query) + "\"";
    if (!offset.empty()) payload += R"(,"offset":)" + std::string(offset);
    return run_command_task(app, Command{"find_in_library", run_find_in_library}, payload + "}");
  }

  // Only `words` varies between calls; the other analysis fields are fixed. This lets the stored
  // rows be told apart by revision and word count.
  Reply cache(std::string_view at, std::string_view revision, std::string_view words) {
    return run_command_task(app, Command{"cache_analysis", run_cache_analysis},
                            R"({"at":)" + std::string(at) + R"(,"revision":")" + std::string(revision) +
                                R"(","value":{"words":)" + std::string(words) +
                                R"(,"characters":2,"lines":1,"headings":[]}})");
  }

  // The rels of the scope's documents, in order.
  std::vector<std::string> scope(std::string_view rel) {
    auto documents = collect_scope_documents(writer, {"managed", std::string(rel)});
    EXPECT_TRUE(documents) << documents.error();
    std::vector<std::string> rels;
    // On failure the EXPECT above has already reported the error, and value_or turns the failure
    // into an empty list of rels.
    for (const search::ScopeDocument& document : documents.value_or(std::vector<search::ScopeDocument>{})) {
      // Each collected document must carry its absolute path as the library folder joined with its
      // rel.
      EXPECT_EQ(document.path, library / fs::path(document.item.rel));
      rels.push_back(document.item.rel);
    }
    return rels;
  }
};

TEST_F(SearchCommands, ScopesListTheirDocumentsInTreeOrder) {
  // data.bin is not a .md file, and "Empty" is a folder holding no documents.
  for (const char* rel : {"top.md", "AB/x.md", "A/z.md", "A/B/y.md", "A/data.bin"}) write(rel, "词\n");
  fs::create_directories(library / "Empty");
  using Rels = std::vector<std::string>;
  EXPECT_EQ(scope(""), (Rels{"A/B/y.md", "A/z.md", "AB/x.md", "top.md"}));
  EXPECT_EQ(scope("A"), (Rels{"A/B/y.md", "A/z.md"}));
  // Naming a non-.md file directly makes it the whole scope.
  EXPECT_EQ(scope("A/data.bin"), (Rels{"A/data.bin"}));
  EXPECT_EQ(scope("Empty"), Rels{});
  EXPECT_THAT(collect_scope_documents(writer, {"managed", "../x"}), testing::FailsWith("INVALID_PATH"));
  EXPECT_THAT(collect_scope_documents(writer, {"nowhere", ""}), testing::FailsWith("UNKNOWN_ROOT"));
  // An invalid path does not fail here; the expected answer is the index folder.
  EXPECT_EQ(resolve_command_scope(writer, {"managed", "../bad"}), index_folder);
}

TEST_F(SearchCommands, FindAnswersTheTotalAndOnePage) {
  write("a.md", "第一章\n李明说：李明。\n");
  write("b/c.md", "李明\n");
  EXPECT_EQ(find(item("b/c.md"), "李明"),
            json_reply(R"({"total":1,"hits":[{"item":{"root":"managed","rel":"b/c.md"},"at":0,"excerpt":"李明 "}]})"));
  const Reply first_page = find(item(""), "李明");
  // Leaving the offset out, passing null and passing 0 must all give the first page.
  for (const char* offset : {"", "null", "0"}) EXPECT_EQ(find(item(""), "李明", offset), first_page) << offset;
  // Folders come first in the tree, so the folder's document is hit 0.
  EXPECT_EQ(find(item(""), "李明", "2"),
            json_reply(R"({"total":3,"hits":[{"item":{"root":"managed","rel":"a.md"},"at":8,)"
                       R"("excerpt":"第一章 李明说：李明。 "}]})"));
  EXPECT_EQ(find(item("b"), "不在"), json_reply(R"({"total":0,"hits":[]})"));
}

TEST_F(SearchCommands, BadArgumentsAndScopesComeBeforeTheQuery) {
  write("a.md", "李明\n");
  // Offsets must be non-negative integers.
  EXPECT_EQ(find(item("a.md"), "李明", "-1").form, Reply::Form::error);
  EXPECT_EQ(find(item("a.md"), "李明", "2.5").form, Reply::Form::error);
  // Rejected offsets must leave no index file behind.
  EXPECT_FALSE(fs::exists(index_folder / "index.sqlite"));
  // Root is checked, then path, then query length. The empty query only reaches QUERY_LENGTH once
  // the scope is valid.
  EXPECT_EQ(find(item("", "nowhere"), ""), error_reply("UNKNOWN_ROOT"));
  EXPECT_EQ(find(item("../a.md"), ""), error_reply("INVALID_PATH"));
  EXPECT_EQ(find(item(""), ""), error_reply("QUERY_LENGTH"));
  EXPECT_FALSE(fs::exists(index_folder / "index.sqlite"));
}

TEST_F(SearchCommands, CacheAnalysisKeepsTheLastValuesOfARel) {
  // A missing document and an invalid path both answer null yet still store a row. The second call
  // for no/such.md replaces r1.
  EXPECT_EQ(cache(item("no/such.md"), "r1", "1"), json_reply("null"));
  EXPECT_EQ(cache(item("no/such.md"), "r2", "7"), json_reply("null"));
  EXPECT_EQ(cache(item("../bad"), "r3", "3"), json_reply("null"));
  EXPECT_EQ(cache(item("a", "nowhere"), "r", "1"), error_reply("UNKNOWN_ROOT"));
  auto connection = database::Connection::open(index_folder / "index.sqlite");
  ASSERT_TRUE(connection);
  // Concatenates path, revision and words into a single column so each row compares as one string.
  auto rows = connection->prepare("SELECT path||' '||revision||' '||words FROM analysis ORDER BY path");
  ASSERT_TRUE(rows);
  std::vector<std::string> found;
  while (rows->step() == database::Step::row) found.emplace_back(rows->column_text(0));
  EXPECT_EQ(found, (std::vector<std::string>{"../bad r3 3", "no/such.md r2 7"}));
}

}  // namespace
}  // namespace penwick::ipc
