#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "database/database.hpp"
#include "search/blocks.hpp"
#include "search/candidates.hpp"
#include "search/search.hpp"
#include "search/split_reading.hpp"
#include "search_fixture.hpp"

namespace penwick::search {
namespace {

using testing::FailsWith;

constexpr std::size_t parallel_threads = 4;

class ParallelSearch : public SearchFixture {
 protected:
  fs::path serial_index = folder / "serial-index";

  std::expected<model::SearchResult, std::string> search_with(const fs::path& index, std::span<const ScopeDocument> scope,
                                                              std::string_view query, std::uint64_t offset,
                                                              std::size_t threads) {
    return search_library(index, scope, query, offset, threads);
  }

  // A new write time for every write, so that no refresh is missed however
  // fast the writes follow one another.
  void rewrite(const ScopeDocument& document, std::string_view bytes) {
    testing::write_bytes(document.path, bytes);
    last_time += std::chrono::seconds(1);
    fs::last_write_time(document.path, last_time);
  }

  fs::file_time_type last_time = fs::file_time_type::clock::now();

  struct Taken {
    std::uint64_t in_texts = 0;  // occurrences in the texts handed on
    std::uint64_t counted = 0;   // occurrences handed on as a count
  };

  // The split itself, over a connection that holds the first snapshot:
  // checks the one document's stamp, lets `meanwhile` run, then reads its
  // candidate blocks split, still in that snapshot.
  Taken take_split(std::string_view query_text, std::uint64_t page_end, const std::function<void()>& meanwhile) {
    Taken taken;
    auto connection = open_index(index_folder);
    if (!connection) {
      ADD_FAILURE() << connection.error();
      return taken;
    }
    auto reading = database::Transaction::begin(*connection, "BEGIN DEFERRED");
    DocumentIndex index(*connection);
    auto checked = index.check(documents[0]);
    if (!reading || !checked || !checked->current_longline) {
      ADD_FAILURE() << "the document's rows are not current";
      return taken;
    }
    const Query query = describe(query_text);
    CandidateTexts candidates(*connection, query);
    meanwhile();
    const TakeText take = [&](std::string_view text, std::size_t at) {
      model::SearchResult counted;
      collect_hits(text, query.text, at, documents[0].item, 0, counted);
      taken.in_texts += counted.total;
    };
    const SplitReading split(index_folder, query, page_end, parallel_threads);
    auto done = split.take(candidates, documents[0], checked->stamp, *checked->current_longline, take,
                           [&](std::uint64_t occurrences) { taken.counted += occurrences; });
    EXPECT_TRUE(done) << done.error();
    return taken;
  }
};

TEST_F(ParallelSearch, AnswersAsTheSearchOnOneThread) {
  for (unsigned i = 0; i < 40; ++i) add("卷" + std::to_string(i % 3) + "/" + std::to_string(i) + ".md", varied_text(i, 30 + i * 7));
  add("长/long.md", "第二章\n" + std::string(block_bytes + 100, 'x') + "山路\nxx李明远\n");
  add("长/empty.md", "");
  const std::span<const ScopeDocument> all(documents);
  struct Scope {
    const char* name;
    std::span<const ScopeDocument> documents;
  };
  const Scope scopes[] = {{"root", all}, {"one document", all.subspan(5, 1)}, {"a folder", all.subspan(40)},
                          {"empty folder", all.subspan(0, 0)}};
  const std::string queries[] = {"雪", "山路", "李明远", "a", "\"q\"", "ABC", "\n雪", "𠀀中", "寒意。\n风"};
  const std::uint64_t offsets[] = {0, 150, 1000000};
  // The first round builds both indexes, the second searches them warm.
  for (const char* round : {"first", "warm"}) {
    for (const Scope& scope : scopes) {
      for (const std::string& query : queries) {
        for (const std::uint64_t offset : offsets) {
          SCOPED_TRACE(std::string(round) + " " + scope.name + " " + query + " " + std::to_string(offset));
          auto serial = search_with(serial_index, scope.documents, query, offset, 1);
          auto parallel = search_with(index_folder, scope.documents, query, offset, parallel_threads);
          ASSERT_TRUE(serial) << serial.error();
          ASSERT_TRUE(parallel) << parallel.error();
          EXPECT_EQ(*parallel, *serial);
        }
      }
    }
  }
  auto busy = search_with(index_folder, all, "雪", 0, parallel_threads);
  ASSERT_TRUE(busy);
  EXPECT_GT(busy->total, 150u);  // the pages above were not all the first
}

TEST_F(ParallelSearch, ADocumentChangedBetweenSearchesIsFoundWithItsNewText) {
  for (unsigned i = 0; i < 20; ++i) add(std::to_string(i) + ".md", (i == 7 ? "旧文在此。\n" : "") + varied_text(i, 40));
  auto before = search_with(index_folder, documents, "旧文", 0, parallel_threads);
  ASSERT_TRUE(before) << before.error();
  EXPECT_EQ(before->total, 1u);
  rewrite(documents[7], "新的一行：旧话不提。\n" + varied_text(99, 40));
  auto old_text = search_with(index_folder, documents, "旧文", 0, parallel_threads);
  auto new_text = search_with(index_folder, documents, "旧话", 0, parallel_threads);
  ASSERT_TRUE(old_text) << old_text.error();
  ASSERT_TRUE(new_text) << new_text.error();
  EXPECT_EQ(old_text->total, 0u);
  ASSERT_EQ(new_text->total, 1u);
  EXPECT_EQ(new_text->hits[0].item.rel, "7.md");
  EXPECT_EQ(new_text->hits[0].at, 5u);
  EXPECT_TRUE(new_text->hits[0].excerpt.starts_with("新的一行：旧话不提。 ")) << new_text->hits[0].excerpt;
}

TEST_F(ParallelSearch, TheEarliestFailureInTreeOrderIsAnswered) {
  for (unsigned i = 0; i < 12; ++i) add(std::to_string(i) + ".md", varied_text(i, 20));
  testing::write_bytes(documents[3].path, "中\xFF\n");
  fs::remove(documents[9].path);
  auto serial = search_with(serial_index, documents, "中", 0, 1);
  ASSERT_FALSE(serial);
  EXPECT_THAT(search_with(index_folder, documents, "中", 0, parallel_threads), FailsWith(serial.error()));
}

// A scope of one long document: its candidate blocks are shared out among
// the threads, before and after edits that leave its blocks' rows out of
// reading order.
TEST_F(ParallelSearch, ALongDocumentAnswersAsTheSearchOnOneThread) {
  const ScopeDocument manuscript = add("长篇.md", varied_text(7, 44'000));
  const std::span<const ScopeDocument> scope(documents);
  std::string text = testing::read_bytes(manuscript.path);
  ASSERT_GT(text.size(), parallel_threads * blocks_per_thread * block_bytes);
  // Ways that select blocks: a common character, a pair with a character
  // outside the Basic Multilingual Plane, a phrase.
  const std::string queries[] = {"雪", "𠀀中", "李明远"};
  for (const char* state : {"first", "warm", "edited"}) {
    if (std::string_view(state) == "edited") {
      // At line starts, so that the text stays valid UTF-8.
      const auto line_start = [&](std::size_t near) { return text.rfind('\n', near) + 1; };
      text.insert(line_start(text.size() / 3), "雪山路\n");
      const std::size_t cut = line_start(text.size() / 2);
      text.erase(cut, line_start(cut + 20'000) - cut);
      text.insert(line_start(text.size() / 5), varied_text(8, 300));
      rewrite(manuscript, text);
    }
    for (const std::string& query : queries) {
      auto serial = search_with(serial_index, scope, query, 0, 1);
      ASSERT_TRUE(serial) << serial.error();
      // Pages at the start, inside a share, about where one begins, at the end.
      const std::uint64_t total = serial->total;
      for (const std::uint64_t offset : {std::uint64_t{0}, total * 3 / 8, total / 2, total - 1}) {
        SCOPED_TRACE(std::string(state) + " " + query + " " + std::to_string(offset));
        auto one_thread = search_with(serial_index, scope, query, offset, 1);
        auto split = search_with(index_folder, scope, query, offset, parallel_threads);
        ASSERT_TRUE(one_thread) << one_thread.error();
        ASSERT_TRUE(split) << split.error();
        EXPECT_EQ(*split, *one_thread);
      }
    }
  }
}

// A document refreshed after its blocks were selected: the other threads'
// snapshots hold its new rows, so the calling thread reads every part in
// its own snapshot, and the answer is that of the text it selected from.
// Every line is a block of its own, so the new rows keep the old ones'
// positions, and only the stamp tells them apart.
TEST_F(ParallelSearch, ADocumentRefreshedMeanwhileIsReadInTheFirstSnapshot) {
  const auto lines = [](std::string_view odd_lines) {
    std::string text;
    for (int line = 1000; line < 1520; ++line) {
      text += std::to_string(line);  // lines differ, so that each keeps its row
      for (int i = 0; i < 2729; ++i) text += line % 2 == 1 ? odd_lines : "雪";
      text += "\n";  // 8,192 bytes
    }
    return text;
  };
  add("长篇.md", lines("雪"));
  auto old_answer = search("雪");
  ASSERT_TRUE(old_answer) << old_answer.error();
  const Taken taken = take_split("雪", page_hits, [&] {
    rewrite(documents[0], lines("霜"));
    auto refreshed = search("雪");
    ASSERT_TRUE(refreshed) << refreshed.error();
    ASSERT_EQ(refreshed->total, old_answer->total / 2);
  });
  EXPECT_EQ(taken.in_texts + taken.counted, old_answer->total);
}

// The refresh of a changed document, apart from the threads (and from the
// thread-sanitized run).
class EditedDocument : public ParallelSearch {};

// After random edits of a document of several blocks, its rows are those a
// refresh from nothing writes, and no row of a replaced block is left.
TEST_F(EditedDocument, IndexesAsIfIndexedAfresh) {
  // Several parts long, so that edits also add and remove the marks that
  // part the text.
  const ScopeDocument edited = add("edited.md", varied_text(1, 2000));
  std::mt19937 random(20240613);
  std::string text = testing::read_bytes(edited.path);
  ASSERT_TRUE(search("雪"));
  for (int edit = 0; edit < 30; ++edit) {
    SCOPED_TRACE(edit);
    // Cut at a line start, so that the text stays valid UTF-8.
    const std::size_t from = text.rfind('\n', random() % text.size()) + 1;
    const std::size_t to = std::min(text.size(), text.find('\n', from + random() % 2000) + 1);
    const std::string inserted = random() % 3 == 0 ? "" : varied_text(random(), random() % 20);
    text.replace(from, edit % 4 == 0 ? 0 : to - from, inserted);
    rewrite(edited, text);
    expect_as_a_fresh_index("雪");
    // Edited, its blocks' rows no longer follow its text: the search on
    // several threads still answers every page in reading order.
    for (std::uint64_t offset = 0;; offset += page_hits) {
      auto serial = search("雪", offset);
      auto parallel = search_with(index_folder, documents, "雪", offset, parallel_threads);
      ASSERT_TRUE(serial && parallel);
      EXPECT_EQ(*parallel, *serial) << offset;
      if (serial->hits.size() < page_hits) break;
    }
  }
}

}  // namespace
}  // namespace penwick::search
