#include "search/candidates.hpp"

#include <algorithm>

#include "files/files.hpp"
#include "search/blocks.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"

namespace penwick::search {
namespace {

enum class Way { whole_text, trigram, term, scan };

Way choose_way(const Query& query, bool longline) {
  // Blocks end after a "\n", so only a query holding one, or a longer query
  // in a document cut inside a line, can straddle two blocks.
  if (query.text.find('\n') != std::string_view::npos || (query.characters >= 2 && longline)) return Way::whole_text;
  if (query.characters >= 3) return Way::trigram;
  return query.all_han ? Way::term : Way::scan;
}

// The query as one FTS5 phrase: no character of it acts as an operator.
std::string phrase(std::string_view query) {
  std::string quoted = "\"";
  for (const char c : query) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}

// Trigrams that together cover the query, each as an FTS5 phrase, all
// required: every third one and the last. A block holding the query holds
// them all, and the few others that do are left out by the comparison with
// the text; a phrase of every trigram would cost the trigram table a look
// at each of them and at their positions.
std::string covering_trigrams(std::string_view query) {
  std::vector<std::size_t> starts;  // of each character, and the end
  for (std::size_t offset = 0; offset < query.size(); offset += text::utf8_sequence_length(query[offset])) {
    starts.push_back(offset);
  }
  starts.push_back(query.size());
  const std::size_t characters = starts.size() - 1;
  const auto trigram = [&](std::size_t first) { return phrase(query.substr(starts[first], starts[first + 3] - starts[first])); };
  std::string expression;
  for (std::size_t first = 0; first + 3 <= characters; first += 3) {
    expression += (expression.empty() ? "" : " AND ") + trigram(first);
  }
  if (characters % 3 != 0) expression += " AND " + trigram(characters - 3);
  return expression;
}

// The ids of every block of the library that the trigram or the term way
// selects; its parameter is the key.
std::string_view library_select(const Query& query) {
  switch (choose_way(query, false)) {
    case Way::trigram:
      return "SELECT rowid FROM gram WHERE gram MATCH ?";
    case Way::term:
      return "SELECT id FROM term WHERE key=?";
    case Way::scan:
    case Way::whole_text:
      break;
  }
  return {};
}

// The select of an indexed way: the ids and positions of the document's
// blocks it picks, in no set order (sorted by the caller, which costs less
// than letting SQLite sort the rows with their bodies). Its parameters are
// the key and the rel. The trigram match runs once, over the library, and
// the document's blocks are picked from it by id: joined to the blocks of
// the document, the planner runs the whole match again for each of them. A
// query holding "\n" takes the whole-text way in every document, so its
// (empty) select is never prepared.
std::string_view blocks_select(const Query& query) {
  switch (choose_way(query, false)) {
    case Way::trigram:
      return "SELECT id,at FROM blocks WHERE id IN(SELECT rowid FROM gram WHERE gram MATCH ?) AND path=?";
    case Way::term:
      return "SELECT id,at FROM term JOIN blocks USING(id) WHERE key=? AND path=?";
    case Way::scan:
      return "SELECT id,at FROM blocks WHERE instr(body,?)>0 AND path=?";
    case Way::whole_text:
      break;
  }
  return {};
}

// The ids alone that the select of the trigram or the term way picks: the
// index's own entries answer it, and no row of a block is read. None for
// the other ways.
std::string_view ids_select(const Query& query) {
  switch (choose_way(query, false)) {
    case Way::trigram:
      return "SELECT id FROM blocks WHERE id IN(SELECT rowid FROM gram WHERE gram MATCH ?) AND path=?";
    case Way::term:
      return "SELECT id FROM term JOIN blocks USING(id) WHERE key=? AND path=?";
    case Way::scan:
    case Way::whole_text:
      break;
  }
  return {};
}

// What the select of an indexed way looks up.
std::string key_of(const Query& query) {
  return choose_way(query, false) == Way::trigram ? covering_trigrams(query.text) : std::string(query.text);
}

}  // namespace

Query describe(std::string_view text) {
  Query query{text};
  for (std::size_t offset = 0; offset < text.size(); ++query.characters) {
    if (!is_han(text::next_code_point(text, offset))) query.all_han = false;
  }
  return query;
}

LibraryIds library_candidates(database::Connection& connection, const Query& query) {
  const std::string_view sql = library_select(query);
  if (sql.empty()) return std::nullopt;
  auto select = connection.prepare(sql);
  if (!select) return std::unexpected(select.error());
  if (auto bound = bind_all(*select, key_of(query)); !bound) return std::unexpected(bound.error());
  std::vector<std::int64_t> ids;
  for (;;) {
    auto stepped = select->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) break;
    ids.push_back(select->column_int64(0));
  }
  std::ranges::sort(ids);
  return ids;
}

CandidateTexts::CandidateTexts(database::Connection& connection, const Query& query, Reading reading,
                               std::optional<SharedLibraryIds> shared)
    : connection_(connection),
      query_(query),
      reading_(reading),
      key_(key_of(query)),
      select_(blocks_select(query)),
      select_ids_(ids_select(query)),
      shared_(std::move(shared)) {}

Done CandidateTexts::of_document(const ScopeDocument& document, bool longline, const TakeText& take) {
  const Way way = choose_way(query_, longline);
  if (way == Way::whole_text) {
    auto bytes = files::read_text_file(document.path);
    if (!bytes) return std::unexpected(bytes.error());
    take(text::normalize_newlines(*bytes), 0);
    return {};
  }
  // The scan way reads every block it selects from: once per document.
  auto selected = reading_ == Reading::one_snapshot && way != Way::scan ? library_matches_of(document.item.rel)
                                                                         : document_matches(document.item.rel);
  if (!selected) return std::unexpected(selected.error());
  return take_blocks(*selected, take);
}

auto CandidateTexts::indexed_ids(const ScopeDocument& document, bool longline)
    -> std::expected<std::optional<std::vector<std::int64_t>>, std::string> {
  const Way way = choose_way(query_, longline);
  if (way != Way::trigram && way != Way::term) return std::nullopt;
  auto select = select_ids_.get(connection_);
  if (!select) return std::unexpected(select.error());
  if (auto bound = bind_all(**select, key_, document.item.rel); !bound) return std::unexpected(bound.error());
  std::vector<std::int64_t> ids;
  for (;;) {
    auto stepped = (*select)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) return ids;
    ids.push_back((*select)->column_int64(0));
  }
}

auto CandidateTexts::in_reading_order(std::span<const std::int64_t> ids)
    -> std::expected<std::vector<CandidateBlock>, std::string> {
  std::vector<CandidateBlock> blocks;
  blocks.reserve(ids.size());
  for (const std::int64_t id : ids) {
    auto position = block_at_.get(connection_);
    if (!position) return std::unexpected(position.error());
    if (auto bound = bind_all(**position, id); !bound) return std::unexpected(bound.error());
    auto stepped = (*position)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::row) blocks.push_back({id, static_cast<std::size_t>((*position)->column_int64(0))});
  }
  std::ranges::sort(blocks, {}, &CandidateBlock::at);
  return blocks;
}

auto CandidateTexts::document_matches(std::string_view rel) -> std::expected<std::vector<std::int64_t>, std::string> {
  auto select = select_.get(connection_);
  if (!select) return std::unexpected(select.error());
  if (auto bound = bind_all(**select, key_, rel); !bound) return std::unexpected(bound.error());
  std::vector<std::pair<std::int64_t, std::int64_t>> blocks;  // at, id
  for (;;) {
    auto stepped = (*select)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) break;
    blocks.emplace_back((*select)->column_int64(1), (*select)->column_int64(0));
  }
  std::ranges::sort(blocks);
  std::vector<std::int64_t> ids;
  ids.reserve(blocks.size());
  for (const auto& block : blocks) ids.push_back(block.second);
  return ids;
}

auto CandidateTexts::library_matches_of(std::string_view rel) -> std::expected<std::vector<std::int64_t>, std::string> {
  if (library_ids_ == nullptr && shared_) {
    const LibraryIds& shared = shared_->get();
    if (!shared) return std::unexpected(shared.error());
    library_ids_ = &**shared;
  }
  if (library_ids_ == nullptr) {
    auto selected = library_candidates(connection_, query_);
    if (!selected) return std::unexpected(selected.error());
    selected_ids_ = std::move(**selected);
    library_ids_ = &selected_ids_;
  }
  // The document's block ids come from the index by path alone.
  auto blocks = document_blocks_.get(connection_);
  if (!blocks) return std::unexpected(blocks.error());
  if (auto bound = bind_all(**blocks, rel); !bound) return std::unexpected(bound.error());
  std::vector<std::int64_t> selected;
  for (;;) {
    auto stepped = (*blocks)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) return selected;
    const std::int64_t id = (*blocks)->column_int64(0);
    if (std::ranges::binary_search(*library_ids_, id)) selected.push_back(id);
  }
}

Done CandidateTexts::take_blocks(std::span<const std::int64_t> ids, const TakeText& take) {
  for (const std::int64_t id : ids) {
    auto block = block_at_and_body_.get(connection_);
    if (!block) return std::unexpected(block.error());
    if (auto bound = bind_all(**block, id); !bound) return bound;
    auto stepped = (*block)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::row) {
      take((*block)->column_text(1), static_cast<std::size_t>((*block)->column_int64(0)));
    }
  }
  return {};
}

void candidate_texts(const DocumentRows& rows, const Query& query, const TakeText& take) {
  if (choose_way(query, rows.cut.longline) == Way::whole_text) {
    take(rows.text, 0);
    return;
  }
  for (const Block& block : rows.cut.blocks) take(block.text, block.at);
}

std::vector<std::int64_t> ids_of(std::span<const CandidateBlock> blocks) {
  std::vector<std::int64_t> ids;
  ids.reserve(blocks.size());
  for (const CandidateBlock& block : blocks) ids.push_back(block.id);
  return ids;
}

}  // namespace penwick::search
