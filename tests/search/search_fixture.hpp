// A root folder of documents and its index folder in a temporary folder,
// with the scope documents in the order they were written.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.hpp"
#include "search/search.hpp"
#include "support/test_support.hpp"

namespace penwick::search {

// Lines of varied length, so that documents of a few blocks cut differently
// after every edit.
inline std::string varied_text(unsigned seed, std::size_t lines) {
  static const std::string pieces[] = {"李明远推开门，", "山路难行。", "雪", "风从山谷里吹来，带着雪后的寒意。",
                                       "abc ABC \"q\" ", "𠀀中", "\t", "众人沉默良久，没有人再说一句话"};
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t line = 0; line < lines; ++line) {
    const std::size_t count = random() % 12;
    for (std::size_t i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    text += "\n";
  }
  return text;
}

class SearchFixture : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path root = folder / "root";
  fs::path index_folder = folder / "index";
  std::vector<ScopeDocument> documents;

  ScopeDocument add(std::string_view rel, std::string_view bytes) {
    const fs::path path = root / fs::path(std::u8string(rel.begin(), rel.end()));
    fs::create_directories(path.parent_path());
    testing::write_bytes(path, bytes);
    documents.push_back({{"managed", std::string(rel)}, path});
    return documents.back();
  }

  std::expected<model::SearchResult, std::string> search(std::string_view query, std::uint64_t offset = 0) {
    return search_library(index_folder, documents, query, offset);
  }

  // The first column of every row `sql` yields, as text.
  std::vector<std::string> column(std::string_view sql) { return rows_in(index_folder, sql); }

  // The same in the index of another folder.
  std::vector<std::string> rows_in(const fs::path& index, std::string_view sql) {
    auto connection = database::Connection::open(index / index_file_name);
    EXPECT_TRUE(connection) << connection.error();
    auto statement = connection->prepare(sql);
    EXPECT_TRUE(statement) << statement.error();
    std::vector<std::string> values;
    while (statement && statement->step().value_or(database::Step::done) == database::Step::row) {
      values.emplace_back(statement->column_text(0));
    }
    return values;
  }

  // Every row of the search tables, ids left out, read over one connection;
  // and the rows that would belong to no block.
  static std::vector<std::string> index_rows(const fs::path& index) {
    auto connection = database::Connection::open(index / index_file_name);
    EXPECT_TRUE(connection) << connection.error();
    std::vector<std::string> rows;
    for (const std::string_view sql :
         {"SELECT at||':'||body FROM blocks ORDER BY at", "SELECT key||'@'||at FROM term JOIN blocks USING(id) ORDER BY 1",
          "SELECT at||':'||gram.body FROM gram JOIN blocks ON blocks.id=gram.rowid ORDER BY at",
          "SELECT path||stamp||longline FROM indexed ORDER BY path",
          "SELECT 'stray gram row' FROM gram WHERE rowid NOT IN(SELECT id FROM blocks)",
          "SELECT 'stray term row' FROM term WHERE id NOT IN(SELECT id FROM blocks)"}) {
      auto statement = connection->prepare(sql);
      EXPECT_TRUE(statement) << statement.error();
      while (statement && statement->step().value_or(database::Step::done) == database::Step::row) {
        rows.emplace_back(statement->column_text(0));
      }
    }
    return rows;
  }

  // Searches `query` in the index and in one built afresh beside it: the
  // same answer, and the same rows.
  void expect_as_a_fresh_index(std::string_view query) {
    auto searched = search(query);
    ASSERT_TRUE(searched) << searched.error();
    const fs::path fresh_index = folder / "fresh-index";
    fs::remove_all(fresh_index);
    auto fresh = search_library(fresh_index, documents, query, 0);
    ASSERT_TRUE(fresh) << fresh.error();
    EXPECT_EQ(*searched, *fresh);
    EXPECT_EQ(index_rows(index_folder), index_rows(fresh_index));
  }

  void execute(std::string_view sql) {
    auto connection = database::Connection::open(index_folder / index_file_name);
    ASSERT_TRUE(connection) << connection.error();
    ASSERT_TRUE(connection->execute(sql));
  }
};

}  // namespace penwick::search
