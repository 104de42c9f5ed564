#include "search/split_reading.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "search/search.hpp"

namespace penwick::search {

// What a thread found in one part: the texts the page may need, in reading
// order, and the occurrences in the rest. An occurrence that is not among the
// first `page_end` of its part is not among the first `page_end` of the
// scope either.
struct SplitReading::Found {
  bool read = false;  // false: the calling thread reads the part again
  std::vector<std::pair<std::string, std::size_t>> kept;
  std::uint64_t counted = 0;
};

// The blocks in reading order, once the calling thread has put them so, cut
// into parts that the threads claim in turn; what each part gave.
class SplitReading::Parts {
 public:
  explicit Parts(std::size_t blocks) : found_((blocks + blocks_per_part - 1) / blocks_per_part) {}

  // Waits for the blocks in reading order; none when the calling thread
  // failed to order them.
  [[nodiscard]] std::span<const CandidateBlock> blocks() const { return ordered_.get(); }
  void set_blocks(std::vector<CandidateBlock> blocks) { ordering_.set_value(std::move(blocks)); }

  // The next part nobody has claimed, or none. A part's result is written
  // by its claimer only, and read once every thread has ended.
  [[nodiscard]] std::optional<std::size_t> claim() {
    const std::size_t index = next_.fetch_add(1);
    if (index >= found_.size()) return std::nullopt;
    return index;
  }
  [[nodiscard]] std::span<const CandidateBlock> part(std::size_t index) const {
    const std::span<const CandidateBlock> all = blocks();
    const std::size_t first = std::min(all.size(), index * blocks_per_part);
    return all.subspan(first, std::min(all.size() - first, blocks_per_part));
  }
  [[nodiscard]] std::size_t count() const { return found_.size(); }
  Found& found(std::size_t index) { return found_[index]; }

 private:
  std::promise<std::vector<CandidateBlock>> ordering_;
  std::shared_future<std::vector<CandidateBlock>> ordered_ = ordering_.get_future().share();
  std::atomic<std::size_t> next_ = 0;
  std::vector<Found> found_;
};

Done SplitReading::take(CandidateTexts& own, const ScopeDocument& document, std::string_view stamp, bool longline,
                        const TakeText& take, const CountTexts& count) const {
  if (threads_ < 2) return own.of_document(document, longline, take);
  auto ids = own.indexed_ids(document, longline);
  if (!ids) return std::unexpected(ids.error());
  if (!*ids) return own.of_document(document, longline, take);
  const std::size_t threads = std::min(threads_, (*ids)->size() / blocks_per_thread);
  if (threads < 2) {
    auto in_order = own.in_reading_order(**ids);
    if (!in_order) return std::unexpected(in_order.error());
    return own.take_blocks(ids_of(*in_order), take);
  }
  // The other threads start and open their connections while the blocks
  // are put in reading order. Waited for when they go away, also when
  // reading here fails.
  Parts parts((*ids)->size());
  std::vector<std::future<void>> others;
  for (std::size_t thread = 1; thread < threads; ++thread) {
    others.push_back(std::async(std::launch::async, [this, &document, stamp, &parts] {
      read_parts(document, stamp, parts);
    }));
  }
  auto in_order = own.in_reading_order(**ids);
  parts.set_blocks(in_order ? *in_order : std::vector<CandidateBlock>{});
  if (!in_order) return std::unexpected(in_order.error());
  for (std::optional<std::size_t> index = parts.claim(); index; index = parts.claim()) {
    const std::span<const CandidateBlock> part = parts.part(*index);
    auto found = counted([&](const TakeText& each) { return own.take_blocks(ids_of(part), each); });
    if (!found) return std::unexpected(found.error());
    parts.found(*index) = std::move(*found);
  }
  for (std::future<void>& other : others) other.get();
  for (std::size_t index = 0; index < parts.count(); ++index) {
    const Found& found = parts.found(index);
    if (!found.read) {
      if (auto taken = own.take_blocks(ids_of(parts.part(index)), take); !taken) return taken;
      continue;
    }
    for (const auto& [text, at] : found.kept) take(text, at);
    count(found.counted);
  }
  return {};
}

// Counts the occurrences in the texts `read` hands on, keeping those the
// page may need. Errors: those of `read`.
auto SplitReading::counted(const std::function<Done(const TakeText&)>& read) const -> std::expected<Found, std::string> {
  Found found;
  model::SearchResult counted;
  const TakeText count = [&](std::string_view text, std::size_t at) {
    const std::uint64_t before = counted.total;
    collect_hits(text, query_.text, at, {}, std::numeric_limits<std::uint64_t>::max(), counted);
    if (before >= page_end_) {
      found.counted += counted.total - before;
    } else if (counted.total > before) {
      found.kept.emplace_back(text, at);
    }
  };
  if (auto done = read(count); !done) return std::unexpected(done.error());
  found.read = true;
  return found;
}

// Claims parts while this thread's snapshot holds the rows the calling
// thread ordered; a part it does not read stays for the calling thread.
void SplitReading::read_parts(const ScopeDocument& document, std::string_view stamp, Parts& parts) const {
  auto connection = open_reader(index_folder_, search_busy_timeout);
  if (!connection) return;
  auto reading = database::Transaction::begin(*connection, "BEGIN DEFERRED");
  if (!reading) return;
  DocumentIndex index_rows(*connection);
  auto checked = index_rows.check(document);
  if (!checked || checked->stamp != stamp || !checked->current_longline) return;
  auto select = connection->prepare("SELECT body FROM blocks WHERE id=? AND path=? AND at=?");
  if (!select) return;
  if (parts.blocks().empty()) return;  // the calling thread failed to order them
  const auto read_part = [&](std::span<const CandidateBlock> part, const TakeText& each) -> Done {
    for (const CandidateBlock& block : part) {
      if (auto bound = bind_all(*select, block.id, document.item.rel, block.at); !bound) return bound;
      auto stepped = select->step();
      if (!stepped) return std::unexpected(stepped.error());
      if (*stepped != database::Step::row) return std::unexpected(std::string("the block changed"));
      each(select->column_text(0), block.at);
      if (auto reset = select->reset(); !reset) return reset;
    }
    return {};
  };
  for (std::optional<std::size_t> index = parts.claim(); index; index = parts.claim()) {
    const std::span<const CandidateBlock> part = parts.part(*index);
    auto found = counted([&](const TakeText& each) { return read_part(part, each); });
    if (!found) return;
    parts.found(*index) = std::move(*found);
  }
}

}  // namespace penwick::search
