#include "search/split_reading.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "search/search.hpp"

namespace penwick::search {
namespace {

// Share `index` of `shares` of the blocks, in reading order.
std::span<const CandidateBlock> share_of(std::span<const CandidateBlock> blocks, std::size_t index,
                                         std::size_t shares) {
  const std::size_t first = blocks.size() * index / shares;
  return blocks.subspan(first, blocks.size() * (index + 1) / shares - first);
}

}  // namespace

// What another thread found in its share: the texts the page may need, in
// reading order, and the occurrences in the rest.
struct SplitReading::Share {
  std::vector<std::pair<std::string, std::size_t>> kept;
  std::uint64_t counted = 0;
};

Done SplitReading::take(CandidateTexts& own, const ScopeDocument& document, std::string_view stamp, bool longline,
                        const TakeText& take, const CountTexts& count) const {
  if (threads_ < 2) return own.of_document(document, longline, take);
  auto ids = own.indexed_ids(document, longline);
  if (!ids) return std::unexpected(ids.error());
  if (!*ids) return own.of_document(document, longline, take);
  const std::size_t shares = std::min(threads_, (*ids)->size() / blocks_per_share);
  if (shares < 2) {
    auto in_order = own.in_reading_order(**ids);
    if (!in_order) return std::unexpected(in_order.error());
    return own.take_blocks(ids_of(*in_order), take);
  }
  // The threads start and open their connections while the blocks are put
  // in reading order. Waited for when they go away, also when reading here
  // fails.
  std::promise<std::vector<CandidateBlock>> selecting;
  const SharedBlocks selected = selecting.get_future().share();
  std::vector<std::future<std::optional<Share>>> others;
  for (std::size_t index = 1; index < shares; ++index) {
    others.push_back(std::async(std::launch::async, [this, &document, stamp, selected, index, shares] {
      return read_share(document, stamp, selected, index, shares);
    }));
  }
  auto blocks = own.in_reading_order(**ids);
  selecting.set_value(blocks ? *blocks : std::vector<CandidateBlock>{});
  if (!blocks) return std::unexpected(blocks.error());
  const std::span<const CandidateBlock> in_order = selected.get();
  if (auto taken = own.take_blocks(ids_of(share_of(in_order, 0, shares)), take); !taken) return taken;
  for (std::size_t index = 1; index < shares; ++index) {
    std::optional<Share> found = others[index - 1].get();
    if (!found) {
      if (auto taken = own.take_blocks(ids_of(share_of(in_order, index, shares)), take); !taken) return taken;
      continue;
    }
    for (const auto& [text, at] : found->kept) take(text, at);
    count(found->counted);
  }
  return {};
}

// None when the share is to be read by the calling thread: this thread's
// snapshot does not hold the document's rows that it selected from, or its
// connection failed (the calling thread's then answers for the share).
auto SplitReading::read_share(const ScopeDocument& document, std::string_view stamp, const SharedBlocks& selected,
                              std::size_t index, std::size_t shares) const -> std::optional<Share> {
  auto connection = open_reader(index_folder_, search_busy_timeout);
  if (!connection) return std::nullopt;
  auto reading = database::Transaction::begin(*connection, "BEGIN DEFERRED");
  if (!reading) return std::nullopt;
  DocumentIndex index_rows(*connection);
  auto checked = index_rows.check(document);
  if (!checked || checked->stamp != stamp || !checked->current_longline) return std::nullopt;
  auto select = connection->prepare("SELECT body FROM blocks WHERE id=? AND path=? AND at=?");
  if (!select) return std::nullopt;
  const std::span<const CandidateBlock> blocks = selected.get();
  if (blocks.empty()) return std::nullopt;  // the calling thread's select failed
  Share share;
  model::SearchResult counted;
  for (const CandidateBlock& block : share_of(blocks, index, shares)) {
    if (!select->reset() || !bind_all(*select, block.id, document.item.rel, block.at)) return std::nullopt;
    if (select->step().value_or(database::Step::done) != database::Step::row) return std::nullopt;
    const std::string_view text = select->column_text(0);
    const std::uint64_t before = counted.total;
    collect_hits(text, query_.text, block.at, document.item, std::numeric_limits<std::uint64_t>::max(), counted);
    if (before >= page_end_) {
      share.counted += counted.total - before;
    } else if (counted.total > before) {
      share.kept.emplace_back(text, block.at);
    }
  }
  return share;
}

}  // namespace penwick::search
