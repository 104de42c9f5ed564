// search_library: check the query -> open the index -> on one thread, for
// each document refresh it and collect the occurrences in its candidate
// texts, or hand the scope to the search on several threads; excerpts.
#include "search/search.hpp"

#include <algorithm>
#include <cassert>
#include <optional>

#include <thread>

#include "search/blocks.hpp"
#include "search/candidates.hpp"
#include "search/grouped_writes.hpp"
#include "search/parallel_search.hpp"
#include "text/utf8.hpp"

namespace penwick::search {
namespace {

// The search on one connection, document after document: refresh, read
// the longline flag, collect from the candidate texts. Refreshed documents
// are written in groups; the connection reads its own open group.
class SerialSearch {
 public:
  SerialSearch(database::Connection& connection, const Query& query, std::uint64_t offset)
      : connection_(connection),
        index_(connection),
        writer_(connection, index_),
        candidates_(connection, query),
        query_(query),
        offset_(offset) {}

  Done document(const ScopeDocument& document) {
    if (auto refreshed = writer_.refresh(document); !refreshed) return refreshed;
    auto longline = longline_of(document.item.rel);
    if (!longline) return std::unexpected(longline.error());
    auto collected = candidates_.of_document(document, *longline, [&](std::string_view text, std::size_t at) {
      collect_hits(text, query_.text, at, document.item, offset_, result_);
    });
    if (!collected) return collected;
    return writer_.commit_when_due();
  }

  // Commits what was refreshed, also after a failure: documents refreshed
  // before it keep their rows.
  Done finish() { return writer_.commit(); }

  model::SearchResult& result() { return result_; }

 private:
  std::expected<bool, std::string> longline_of(std::string_view rel) {
    auto select = longline_select_.get(connection_);
    if (!select) return std::unexpected(select.error());
    if (auto bound = bind_all(**select, rel); !bound) return std::unexpected(bound.error());
    auto stepped = (*select)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) return std::unexpected(std::string("Query returned no rows"));
    const bool longline = (*select)->column_int64(0) != 0;
    // A statement left in the middle of its rows would keep its read open
    // into the next document's refresh.
    if (auto reset = (*select)->reset(); !reset) return std::unexpected(reset.error());
    return longline;
  }

  database::Connection& connection_;
  DocumentIndex index_;
  GroupedWriter writer_;
  CandidateTexts candidates_;
  const Query& query_;
  const std::uint64_t offset_;
  model::SearchResult result_;
  CachedStatement longline_select_{"SELECT longline FROM indexed WHERE path=?"};
};

std::expected<model::SearchResult, std::string> search_once(const fs::path& index_folder,
                                                            std::span<const ScopeDocument> documents,
                                                            const Query& query, std::uint64_t offset,
                                                            std::size_t threads) {
  auto connection = open_index(index_folder);
  if (!connection) return std::unexpected(connection.error());
  if (auto waits = connection->set_busy_timeout(search_busy_timeout); !waits) return std::unexpected(waits.error());
  // A large page cache while documents are written: the term table's pages
  // are visited again and again. Rows are never kept secret, so deleted ones
  // need not be overwritten.
  if (auto set = connection->execute("PRAGMA cache_size=-65536; PRAGMA secure_delete=OFF"); !set) {
    return std::unexpected(set.error());
  }
  if (auto created = create_search_tables(*connection); !created) return std::unexpected(created.error());
  if (threads > 1) return parallel_search(*connection, index_folder, documents, query, offset, threads);
  SerialSearch search(*connection, query, offset);
  for (const ScopeDocument& document : documents) {
    if (auto searched = search.document(document); !searched) {
      (void)search.finish();  // the search's own failure is the one to answer
      return std::unexpected(searched.error());
    }
  }
  if (auto finished = search.finish(); !finished) return std::unexpected(finished.error());
  return std::move(search.result());
}

// The start of the `count`-th character before `position`, or 0.
std::size_t back_characters(std::string_view text, std::size_t position, std::size_t count) {
  for (; position > 0 && count > 0; --count) {
    do --position;
    while (position > 0 && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80);
  }
  return position;
}

// The end of the `count`-th character after `position`, or the text's end.
std::size_t forward_characters(std::string_view text, std::size_t position, std::size_t count) {
  for (; position < text.size() && count > 0; --count) {
    position += text::utf8_sequence_length(static_cast<unsigned char>(text[position]));
  }
  return std::min(position, text.size());
}

std::string excerpt(std::string_view text, std::size_t start, std::size_t end) {
  const std::size_t from = back_characters(text, start, excerpt_before);
  const std::size_t to = forward_characters(text, end, excerpt_after);
  std::string shown(text.substr(from, to - from));
  std::ranges::replace(shown, '\n', ' ');
  return shown;
}

}  // namespace

void collect_hits(std::string_view text, std::string_view query, std::size_t base, const model::Item& item,
                  std::uint64_t offset, model::SearchResult& result) {
  assert(!query.empty());
  // The UTF-16 position is advanced from the last occurrence, so a block
  // is walked once however many occurrences it holds.
  std::size_t counted_bytes = 0;
  std::size_t counted_units = base;
  for (std::size_t start = text.find(query); start != std::string_view::npos;
       start = text.find(query, start + query.size())) {
    ++result.total;
    if (result.total <= offset || result.hits.size() >= page_hits) continue;
    counted_units += text::utf16_units(text.substr(counted_bytes, start - counted_bytes));
    counted_bytes = start;
    result.hits.push_back({item, counted_units, excerpt(text, start, start + query.size())});
  }
}

std::size_t default_search_threads(std::size_t documents) {
  // Below a few dozen documents, opening the threads' connections costs more
  // than it saves.
  if (documents < 64) return 1;
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

std::expected<model::SearchResult, std::string> search_library(const fs::path& index_folder,
                                                              std::span<const ScopeDocument> documents,
                                                              std::string_view query, std::uint64_t offset,
                                                              std::size_t threads) {
  const Query described = describe(query);
  if (described.characters == 0 || described.characters > max_query_characters) {
    return std::unexpected(std::string(search::query_length));
  }
  return rebuilding_damaged_index(
      index_folder, [&] { return search_once(index_folder, documents, described, offset, threads); });
}

std::expected<model::SearchResult, std::string> search_library(const fs::path& index_folder,
                                                              std::span<const ScopeDocument> documents,
                                                              std::string_view query, std::uint64_t offset) {
  return search_library(index_folder, documents, query, offset, default_search_threads(documents.size()));
}

}  // namespace penwick::search
