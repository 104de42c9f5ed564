// outline_book: open the cache (or go on without it) -> for each document,
// read and hash it, take its summary from the cache or compute and store it.
#include <optional>

#include "database/database.hpp"
#include "files/files.hpp"
#include "outline/outline.hpp"
#include "text/lines.hpp"
#include "text/revision.hpp"

namespace penwick::outline {
namespace {

// The cache table of one root's index database. A statement that could not
// be prepared stays empty, and every failure reads as a miss or is dropped:
// the outline never depends on the cache.
class SummaryCache {
 public:
  explicit SummaryCache(const fs::path& index_folder) {
    auto connection = search::open_index(index_folder);
    if (!connection || !connection->execute(summary_table)) return;
    connection_.emplace(std::move(*connection));
    if (auto lookup = connection_->prepare("SELECT summary FROM book_outline_v12 WHERE rel=? AND revision=?")) {
      lookup_.emplace(std::move(*lookup));
    }
    if (auto store = connection_->prepare("INSERT OR REPLACE INTO book_outline_v12 VALUES(?,?,?)")) {
      store_.emplace(std::move(*store));
    }
  }

  // Statements go before their connection.
  ~SummaryCache() {
    lookup_.reset();
    store_.reset();
  }

  [[nodiscard]] std::optional<model::Summary> find(std::string_view rel, std::string_view revision) {
    if (!lookup_ || !lookup_->bind_text(1, rel) || !lookup_->bind_text(2, revision)) return std::nullopt;
    std::optional<model::Summary> found;
    if (lookup_->step() == database::Step::row) {
      if (auto summary = model::read_summary(lookup_->column_text(0))) found = std::move(*summary);
    }
    (void)lookup_->reset();
    return found;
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
  std::optional<database::Statement> lookup_;
  std::optional<database::Statement> store_;
};

}  // namespace

std::expected<std::vector<model::OutlineEntry>, std::string> outline_book(
    std::span<const search::ScopeDocument> documents, const fs::path& index_folder) {
  SummaryCache cache(index_folder);
  std::vector<model::OutlineEntry> entries;
  entries.reserve(documents.size());
  for (const search::ScopeDocument& document : documents) {
    auto bytes = files::read_text_file(document.path);
    if (!bytes) return std::unexpected(bytes.error());
    std::string revision = text::content_revision(*bytes);
    std::optional<model::Summary> summary = cache.find(document.item.rel, revision);
    if (!summary) {
      summary = summarize_text(text::normalize_newlines(*bytes));
      cache.store(document.item.rel, revision, *summary);
    }
    entries.push_back({document.item, std::move(revision), std::move(*summary)});
  }
  return entries;
}

}  // namespace penwick::outline
