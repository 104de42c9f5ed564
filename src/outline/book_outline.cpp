// outline_book: open the cache (or go on without it) and read its rows ->
// on several threads, read and hash each document and take its summary
// from those rows or compute it -> store the computed summaries.
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "database/database.hpp"
#include "files/files.hpp"
#include "outline/outline.hpp"
#include "search/search.hpp"
#include "text/lines.hpp"
#include "text/revision.hpp"

namespace penwick::outline {
namespace {

struct CachedSummary {
  std::string revision;
  std::string summary;  // its stored form
};

// The cache table of one root's index database. A statement that could not
// be prepared stays empty, and every failure reads as a miss or is dropped:
// the outline never depends on the cache.
class SummaryCache {
 public:
  explicit SummaryCache(const fs::path& index_folder) {
    auto connection = search::open_index(index_folder);
    if (!connection || !connection->execute(summary_table)) return;
    connection_.emplace(std::move(*connection));
    if (auto store = connection_->prepare("INSERT OR REPLACE INTO book_outline_v12 VALUES(?,?,?)")) {
      store_.emplace(std::move(*store));
    }
  }

  // Statements go before their connection.
  ~SummaryCache() { store_.reset(); }

  // Every row, by rel: one read of the table instead of a lookup per
  // document. A failure reads as an empty table.
  [[nodiscard]] std::unordered_map<std::string, CachedSummary> rows() {
    std::unordered_map<std::string, CachedSummary> rows;
    if (!connection_) return rows;
    auto select = connection_->prepare("SELECT rel,revision,summary FROM book_outline_v12");
    if (!select) return rows;
    while (select->step() == database::Step::row) {
      rows.emplace(select->column_text(0), CachedSummary{std::string(select->column_text(1)),
                                                         std::string(select->column_text(2))});
    }
    return rows;
  }

  void store(std::string_view rel, std::string_view revision, const model::Summary& summary) {
    auto stored = model::write_summary(summary);
    if (!store_ || !stored || !store_->bind_text(1, rel) || !store_->bind_text(2, revision) ||
        !store_->bind_text(3, *stored)) {
      return;
    }
    (void)store_->step();
    (void)store_->reset();
  }

 private:
  std::optional<database::Connection> connection_;
  std::optional<database::Statement> store_;
};

// Runs `work(i)` for every i below `count`, a few at a time, on `threads`
// threads, the calling one among them. An exception stops the others and is
// thrown again here.
template <typename Work>
void for_each_index(std::size_t count, std::size_t threads, const Work& work) {
  constexpr std::size_t taken_at_once = 16;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr crash;
  std::mutex crash_mutex;
  const auto run = [&] {
    try {
      for (std::size_t first; !failed && (first = next.fetch_add(taken_at_once)) < count;) {
        for (std::size_t i = first; i < std::min(count, first + taken_at_once); ++i) work(i);
      }
    } catch (...) {
      std::lock_guard lock(crash_mutex);
      if (!crash) crash = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(run);
  run();
  for (std::thread& helper : helpers) helper.join();
  if (crash) std::rethrow_exception(crash);
}

// What one document gives.
struct Outlined {
  std::optional<std::string> error;  // of reading it
  std::optional<model::OutlineEntry> entry;
  bool computed = false;  // its summary is not in the cache yet
};

Outlined outline_document(const search::ScopeDocument& document,
                          const std::unordered_map<std::string, CachedSummary>& cached) {
  auto bytes = files::read_text_file(document.path);
  if (!bytes) return {.error = bytes.error()};
  std::string revision = text::content_revision(*bytes);
  std::optional<model::Summary> summary;
  if (const auto row = cached.find(document.item.rel); row != cached.end() && row->second.revision == revision) {
    if (auto read = model::read_summary(row->second.summary)) summary = std::move(*read);
  }
  const bool computed = !summary;
  if (computed) summary = summarize_text(text::normalize_newlines(*bytes));
  return {.entry = model::OutlineEntry{document.item, std::move(revision), std::move(*summary)}, .computed = computed};
}

}  // namespace

std::expected<std::vector<model::OutlineEntry>, std::string> outline_book(
    std::span<const search::ScopeDocument> documents, const fs::path& index_folder) {
  SummaryCache cache(index_folder);
  const std::unordered_map<std::string, CachedSummary> cached = cache.rows();
  std::vector<Outlined> outlined(documents.size());
  for_each_index(documents.size(), search::default_search_threads(documents.size()),
                 [&](std::size_t i) { outlined[i] = outline_document(documents[i], cached); });
  std::vector<model::OutlineEntry> entries;
  entries.reserve(documents.size());
  for (Outlined& document : outlined) {
    // The documents before the first that cannot be read keep their stores.
    if (document.error) return std::unexpected(std::move(*document.error));
    if (document.computed) cache.store(document.entry->at.rel, document.entry->revision, document.entry->summary);
    entries.push_back(std::move(*document.entry));
  }
  return entries;
}

}  // namespace penwick::outline
