// A root folder of documents and its index folder in a temporary folder,
// with the scope documents in the order they were written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.hpp"
#include "search/search.hpp"
#include "support/test_support.hpp"

namespace penwick::search {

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

  void execute(std::string_view sql) {
    auto connection = database::Connection::open(index_folder / index_file_name);
    ASSERT_TRUE(connection) << connection.error();
    ASSERT_TRUE(connection->execute(sql));
  }
};

}  // namespace penwick::search
