// search_library: check the query -> open the index -> on one thread, for
// each document refresh it and collect the occurrences in its candidate
// texts, or hand the scope to the search on several threads; excerpts.
#include "search/search.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <optional>

#include <thread>

#include "platform/heap.hpp"
#include "search/blocks.hpp"
#include "search/candidates.hpp"
#include "search/grouped_writes.hpp"
#include "search/parallel_search.hpp"
#include "search/split_reading.hpp"
#include "text/utf8.hpp"

namespace penwick::search {
namespace {

// Occurrences of a scope that the page of `offset` reaches.
std::uint64_t page_end(std::uint64_t offset) {
  return offset > std::numeric_limits<std::uint64_t>::max() - page_hits ? std::numeric_limits<std::uint64_t>::max()
                                                                        : offset + page_hits;
}

// The search on one connection, document after document: a current
// document's candidate texts come from the index, a long one's read on up to
// `threads` threads; a changed one is read and searched in its text, and its
// rows are written in groups when this search holds the index's writer lock.
// A write that fails ends the writing, not the search (`ends_the_search`).
class SerialSearch {
 public:
  SerialSearch(database::Connection& connection, const fs::path& index_folder, WriterLock& lock, const Query& query,
               std::uint64_t offset, std::size_t threads)
      : connection_(connection),
        lock_(lock),
        index_(connection),
        writer_(connection, index_),
        candidates_(connection, query),
        split_(index_folder, query, page_end(offset), threads),
        query_(query),
        offset_(offset) {}

  Done document(const ScopeDocument& document) {
    const TakeText take = [&](std::string_view text, std::size_t at) {
      collect_hits(text, query_.text, at, document.item, offset_, result_);
    };
    auto changed = from_index(document, take);
    if (!changed) return std::unexpected(changed.error());
    if (!*changed) return written(writer_.commit_when_due());
    auto rows = read_document_rows(document, std::move(**changed));
    if (!rows) return std::unexpected(rows.error());
    candidate_texts(**rows, query_, take);
    return write(**rows);
  }

  // Writes what waits of the documents refreshed, unless a write failed:
  // documents refreshed before it keep their rows.
  Done finish() { return writing_ == Writing::off ? Done{} : written(writer_.finish()); }

  model::SearchResult& result() { return result_; }

 private:
  enum class Writing { untried, on, off };

  // Hands `take` the document's candidate texts from the index when it
  // holds the document's current rows; else answers the stamp on disk of
  // the changed document. The stamp and the blocks are read in one
  // snapshot: another process may rewrite the document over several
  // transactions meanwhile. Inside a group of this search's own writes the
  // group's snapshot serves, and no other search writes.
  std::expected<std::optional<std::string>, std::string> from_index(const ScopeDocument& document,
                                                                    const TakeText& take) {
    std::optional<database::Transaction> reading;
    if (!connection_.in_transaction()) {
      auto begun = database::Transaction::begin(connection_, "BEGIN DEFERRED");
      if (!begun) return std::unexpected(begun.error());
      reading.emplace(std::move(*begun));
    }
    auto checked = index_.check(document);
    if (!checked) return std::unexpected(checked.error());
    if (!checked->current_longline) return std::move(checked->stamp);
    if (auto taken = take_current(document, checked->stamp, *checked->current_longline, take); !taken) {
      return std::unexpected(taken.error());
    }
    return std::nullopt;
  }

  // The candidate texts of a document whose rows the index holds at
  // `stamp`.
  Done take_current(const ScopeDocument& document, std::string_view stamp, bool longline, const TakeText& take) {
    const CountTexts count = [&](std::uint64_t occurrences) { result_.total += occurrences; };
    return split_.take(candidates_, document, stamp, longline, take, count);
  }

  Done write(const DocumentRows& rows) {
    if (writing_ == Writing::untried) writing_ = may_write() ? Writing::on : Writing::off;
    if (writing_ == Writing::off) return {};
    if (auto done = written(writer_.write(rows)); !done || writing_ == Writing::off) return done;
    return written(writer_.commit_when_due());
  }

  // Whether this search writes the index: it holds the writer lock, and its
  // connection has the writer's cache.
  bool may_write() {
    auto held = lock_.held();
    return held && *held && use_writer_cache(connection_);
  }

  // A failed write stops the writing; only a damaged file fails the search.
  Done written(Done done) {
    if (done) return done;
    writing_ = Writing::off;
    if (ends_the_search(done.error())) return done;
    return {};
  }

  database::Connection& connection_;
  WriterLock& lock_;
  Writing writing_ = Writing::untried;
  DocumentIndex index_;
  GroupedWriter writer_;
  CandidateTexts candidates_;
  SplitReading split_;
  const Query& query_;
  const std::uint64_t offset_;
  model::SearchResult result_;
};

// The search itself, on one thread or several.
std::expected<model::SearchResult, std::string> search_documents(database::Connection& connection,
                                                                 const fs::path& index_folder, WriterLock& lock,
                                                                 std::span<const ScopeDocument> documents,
                                                                 const Query& query, std::uint64_t offset,
                                                                 std::size_t threads) {
  // Threads share out the documents of a scope of several, and the blocks
  // of a scope of one.
  if (threads > 1 && documents.size() > 1) {
    return parallel_search(connection, index_folder, lock, documents, query, offset, threads);
  }
  SerialSearch search(connection, index_folder, lock, query, offset, threads);
  for (const ScopeDocument& document : documents) {
    if (auto searched = search.document(document); !searched) {
      (void)search.finish();  // the search's own failure is the one to answer
      return std::unexpected(searched.error());
    }
  }
  if (auto finished = search.finish(); !finished) return std::unexpected(finished.error());
  return std::move(search.result());
}

std::expected<model::SearchResult, std::string> search_once(const fs::path& index_folder,
                                                            std::span<const ScopeDocument> documents,
                                                            const Query& query, std::uint64_t offset,
                                                            std::size_t threads) {
  auto connection = open_index(index_folder);
  if (!connection) return std::unexpected(connection.error());
  if (auto waits = connection->set_busy_timeout(search_busy_timeout); !waits) return std::unexpected(waits.error());
  // A small page cache until documents are written (use_writer_cache).
  // Rows are never kept secret, so deleted ones need not be overwritten.
  if (auto set = connection->execute("PRAGMA cache_size=16; PRAGMA secure_delete=OFF"); !set) {
    return std::unexpected(set.error());
  }
  if (auto created = create_search_tables(*connection); !created) return std::unexpected(created.error());
  WriterLock lock(index_folder);
  return search_documents(*connection, index_folder, lock, documents, query, offset, threads);
}

// Where `query` next occurs in `text` from `from` on, or npos. A query that
// begins with a Chinese character (a lead byte of three or four) is looked
// for by its last byte: a continuation byte takes one of 64 values where
// such lead bytes take a handful, so in Chinese text far fewer places are
// compared with the whole query.
std::size_t find_occurrence(std::string_view text, std::string_view query, std::size_t from) {
  if (static_cast<unsigned char>(query.front()) < 0xE0) return text.find(query, from);
  const std::size_t last = query.size() - 1;
  for (std::size_t end = from + last; end < text.size();) {
    const void* found = std::memchr(text.data() + end, query.back(), text.size() - end);
    if (found == nullptr) break;
    end = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (text.compare(end - last, last, query, 0, last) == 0) return end - last;
    ++end;
  }
  return std::string_view::npos;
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
  for (std::size_t start = find_occurrence(text, query, 0); start != std::string_view::npos;
       start = find_occurrence(text, query, start + query.size())) {
    ++result.total;
    if (result.total <= offset || result.hits.size() >= page_hits) continue;
    counted_units += text::utf16_units(text.substr(counted_bytes, start - counted_bytes));
    counted_bytes = start;
    result.hits.push_back({item, counted_units, excerpt(text, start, start + query.size())});
  }
}

std::size_t default_search_threads(std::size_t documents) {
  // Below a few dozen documents, opening the threads' connections costs more
  // than it saves, unless the scope is one document, whose blocks they share
  // out when it is long. Past four, a thread's start and its connection cost
  // more than its share spares: even a common character's blocks are read
  // faster by four.
  if (documents > 1 && documents < 64) return 1;
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

std::expected<model::SearchResult, std::string> search_library(const fs::path& index_folder,
                                                              std::span<const ScopeDocument> documents,
                                                              std::string_view query, std::uint64_t offset,
                                                              std::size_t threads) {
  const Query described = describe(query);
  if (described.characters == 0 || described.characters > max_query_characters) {
    return std::unexpected(std::string(search::query_length));
  }
  platform::keep_freed_heap_for_reuse();
  return rebuilding_damaged_index(
      index_folder, [&] { return search_once(index_folder, documents, described, offset, threads); });
}

std::expected<model::SearchResult, std::string> search_library(const fs::path& index_folder,
                                                              std::span<const ScopeDocument> documents,
                                                              std::string_view query, std::uint64_t offset) {
  return search_library(index_folder, documents, query, offset, default_search_threads(documents.size()));
}

}  // namespace penwick::search
