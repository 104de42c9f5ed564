#include "search/search.hpp"

#include <string>
#include <vector>

#include "files/files.hpp"
#include "search/blocks.hpp"
#include "search_fixture.hpp"
#include "text/lines.hpp"

namespace penwick::search {
namespace {

using testing::FailsWith;

// UTF-16 units of valid UTF-8, counted independently of the code under test:
// every lead byte is one unit, and a 4-byte lead one more.
std::size_t units(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++count;
    if (byte >= 0xF0) ++count;
  }
  return count;
}

struct Occurrence {
  std::string rel;
  std::size_t at;
  bool operator==(const Occurrence&) const = default;
};

void PrintTo(const Occurrence& o, std::ostream* out) { *out << o.rel << "@" << o.at; }

class LibrarySearch : public SearchFixture {
 protected:
  // Every non-overlapping occurrence, by a plain scan of the normalised texts.
  std::vector<Occurrence> scanned(std::string_view query) {
    std::vector<Occurrence> found;
    for (const ScopeDocument& document : documents) {
      const std::string text = text::normalize_newlines(testing::read_bytes(document.path));
      for (auto at = text.find(query); at != std::string::npos; at = text.find(query, at + query.size())) {
        found.push_back({document.item.rel, units(text.substr(0, at))});
      }
    }
    return found;
  }

  // Every occurrence the search reports, page by page.
  std::vector<Occurrence> searched(std::string_view query, std::size_t& total) {
    std::vector<Occurrence> found;
    for (std::uint64_t offset = 0;; offset += page_hits) {
      auto page = search(query, offset);
      EXPECT_TRUE(page) << page.error();
      if (!page) return found;
      total = page->total;
      for (const model::Hit& hit : page->hits) found.push_back({hit.item.rel, hit.at});
      if (page->hits.size() < page_hits) return found;
    }
  }
};

TEST_F(LibrarySearch, EveryWayFindsWhatAPlainScanFinds) {
  add("一.md", "\xEF\xBB\xBF第一章 风起\r\n李明走进中文课堂。中文ab中\r\n"
               "Say \"a\" OR b* NEAR(x) -y ^z; abc ABC\r李明\n");
  // A line far longer than a block, with "XY" and "中文" across its cut.
  const std::string long_line = std::string(block_bytes - 1, 'x') + "XY" + std::string(block_bytes - 4, 'y') + "中文";
  const ScopeDocument long_document = add("long.md", "第二章\n" + long_line + "\nX中文李明\n");
  const std::string long_text = testing::read_bytes(long_document.path);
  // The cuts fall between "X" and "Y", and between "中" and "文".
  std::vector<char32_t> last_characters;
  for (const Block& block : cut_blocks(long_text).blocks) {
    last_characters.push_back(block.text.ends_with("中") ? U'中' : static_cast<char32_t>(block.text.back()));
  }
  ASSERT_EQ(last_characters, (std::vector<char32_t>{U'\n', U'X', U'中', U'\n'}));
  // Every trigram of "李明走进" and of "NEAR(x) -y ^z" in one block, neither whole.
  add("卷/三.md", std::string(3000, 'z') + "\n𠀀李明𠀀中\n" + std::string(8000, 'w') + "\n李明\n李明走了，明走进来。NEAR(x) -y，x) -y ^z\n");
  struct Case {
    std::string query;
    std::size_t at_least;  // occurrences the texts above surely hold
  };
  const Case cases[] = {
      {"中", 6},            // term way
      {"中文", 4},          // term way, and across the long line's cut
      {"李明", 5},          // term way, next to a character outside the BMP
      {"a", 2},             // scan way
      {"b中", 1},           // scan way: one Han character, one letter
      {"XY", 1},            // two characters across the long line's cut
      {"李明走进", 1},      // trigram way
      {"\"a\" OR b*", 1},   // operators and quotes are plain text
      {"NEAR(x) -y ^z", 1},
      {"\"", 2},
      {"\n李明", 2},        // whole-text way
      {"ABC", 1},
      {"Abc", 0},           // letter case matters
      {"\r", 0},            // the normalised text holds none
      {"𠀀中", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    std::size_t total = 0;
    const std::vector<Occurrence> found = searched(c.query, total);
    const std::vector<Occurrence> expected = scanned(c.query);
    EXPECT_GE(expected.size(), c.at_least);
    EXPECT_EQ(total, expected.size());
    EXPECT_EQ(found, expected);
  }
}

TEST_F(LibrarySearch, OccurrencesDoNotOverlap) {
  add("a.md", "aaaa 中中中中\n");
  for (const auto& [query, ats] : std::vector<std::pair<std::string, std::vector<std::size_t>>>{
           {"aa", {0, 2}}, {"中中", {5, 7}}, {"aaa", {0}}}) {
    auto result = search(query);
    ASSERT_TRUE(result) << result.error();
    std::vector<std::size_t> found;
    for (const model::Hit& hit : result->hits) found.push_back(hit.at);
    EXPECT_EQ(found, ats) << query;
  }
}

TEST_F(LibrarySearch, PagesHoldAtMost150Hits) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "甲乙\n";
  add("a.md", text);
  const std::pair<std::uint64_t, std::size_t> pages[] = {{0, 150}, {150, 50}, {200, 0}, {1000, 0}};
  for (const auto& [offset, hits] : pages) {
    SCOPED_TRACE(offset);
    auto result = search("甲", offset);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->total, 200u);
    ASSERT_EQ(result->hits.size(), hits);
    if (hits > 0) {
      EXPECT_EQ(result->hits.front().at, offset * 3);
    }
  }
}

TEST_F(LibrarySearch, ExcerptsShowThirteenCharactersBeforeAndTwentyTwoAfter) {
  add("a.md", "第一行字\n0123456789前文前文前文KEY后文后文后文后文后文后文后文后文后文后文后文后文后文\n");
  // "KEY" opens the second block, so the indexed way's excerpt stops at the
  // block's edge while the whole-text way reaches into the line before.
  add("b.md", std::string(block_bytes - 1, 'a') + "\nKEY after\n");
  struct Case {
    std::string query;
    std::vector<std::string> excerpts;
  };
  const Case cases[] = {
      {"KEY", {"3456789前文前文前文KEY后文后文后文后文后文后文后文后文后文后文后文", "KEY after "}},
      {"\nKEY", {"aaaaaaaaaaaaa KEY after "}},
      {"第一", {"第一行字 0123456789前文前文前文KEY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    auto result = search(c.query);
    ASSERT_TRUE(result) << result.error();
    std::vector<std::string> excerpts;
    for (const model::Hit& hit : result->hits) excerpts.push_back(hit.excerpt);
    EXPECT_EQ(excerpts, c.excerpts);
  }
}

TEST_F(LibrarySearch, QueryLengthIsCheckedBeforeAnythingIsOpened) {
  add("a.md", "中");
  EXPECT_THAT(search(""), FailsWith("QUERY_LENGTH"));
  EXPECT_THAT(search(std::string(513, 'a')), FailsWith("QUERY_LENGTH"));
  EXPECT_FALSE(fs::exists(index_folder));
  std::string han;
  for (int i = 0; i < 512; ++i) han += "中";
  auto longest = search(han);
  ASSERT_TRUE(longest) << longest.error();
  EXPECT_EQ(longest->total, 0u);
}

TEST_F(LibrarySearch, EmptyScopeStillCreatesTheIndex) {
  auto result = search("abc");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, model::SearchResult{});
  EXPECT_TRUE(fs::exists(index_folder / index_file_name));
}

TEST_F(LibrarySearch, FailuresEndTheWholeSearch) {
  add("a.md", "中文\n");
  const ScopeDocument gone = add("gone.md", "中文\n");
  add("bad.md", "中\xFF\n");
  EXPECT_THAT(search("中"), FailsWith(files::read_text_file(documents[2].path).error()));
  // Documents refreshed before the failure keep their rows.
  EXPECT_THAT(column("SELECT path FROM indexed ORDER BY path"), ::testing::ElementsAre("a.md", "gone.md"));
  fs::remove(gone.path);
  EXPECT_THAT(search("中"), FailsWith("No such file or directory (os error 2)"));
}

}  // namespace
}  // namespace penwick::search
