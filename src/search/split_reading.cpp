#include "search/split_reading.hpp"

#include <algorithm>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "search/search.hpp"

namespace penwick::search {

// What another thread found in its share: the texts the page may need, in
// reading order, and the occurrences in the rest.
struct SplitReading::Share {
  std::vector<std::pair<std::string, std::size_t>> kept;
  std::uint64_t counted = 0;
};

Done SplitReading::take(CandidateTexts& own, const ScopeDocument& document, std::string_view stamp,
                        std::span<const CandidateBlock> blocks, const TakeText& take, const CountTexts& count) const {
  const std::size_t shares = std::min(threads_, blocks.size() / blocks_per_share);
  if (shares < 2) return own.take_blocks(ids_of(blocks), take);
  const auto share = [&](std::size_t index) {
    return blocks.subspan(blocks.size() * index / shares, blocks.size() * (index + 1) / shares -
                                                              blocks.size() * index / shares);
  };
  // Waited for when they go away, also when reading here fails.
  std::vector<std::future<std::optional<Share>>> others;
  for (std::size_t index = 1; index < shares; ++index) {
    others.push_back(std::async(std::launch::async, [this, &document, stamp, part = share(index)] {
      return read_share(document, stamp, part);
    }));
  }
  if (auto taken = own.take_blocks(ids_of(share(0)), take); !taken) return taken;
  for (std::size_t index = 1; index < shares; ++index) {
    std::optional<Share> found = others[index - 1].get();
    if (!found) {
      if (auto taken = own.take_blocks(ids_of(share(index)), take); !taken) return taken;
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
auto SplitReading::read_share(const ScopeDocument& document, std::string_view stamp,
                              std::span<const CandidateBlock> blocks) const -> std::optional<Share> {
  auto connection = open_reader(index_folder_, search_busy_timeout);
  if (!connection) return std::nullopt;
  auto reading = database::Transaction::begin(*connection, "BEGIN DEFERRED");
  if (!reading) return std::nullopt;
  DocumentIndex index(*connection);
  auto checked = index.check(document);
  if (!checked || checked->stamp != stamp || !checked->current_longline) return std::nullopt;
  auto select = connection->prepare("SELECT body FROM blocks WHERE id=? AND path=? AND at=?");
  if (!select) return std::nullopt;
  Share share;
  model::SearchResult counted;
  for (const CandidateBlock& block : blocks) {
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
