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

// The select of an indexed way; its parameters are the key and the rel. A
// query holding "\n" takes the whole-text way in every document, so its
// (empty) select is never prepared.
std::string_view blocks_select(const Query& query) {
  switch (choose_way(query, false)) {
    case Way::trigram:
      return "SELECT at,blocks.body FROM gram JOIN blocks ON blocks.id=gram.rowid "
             "WHERE gram MATCH ? AND path=? ORDER BY at";
    case Way::term:
      return "SELECT at,body FROM term JOIN blocks USING(id) WHERE key=? AND path=? ORDER BY at";
    case Way::scan:
      return "SELECT at,body FROM blocks WHERE instr(body,?)>0 AND path=? ORDER BY at";
    case Way::whole_text:
      break;
  }
  return {};
}

}  // namespace

Query describe(std::string_view text) {
  Query query{text};
  for (std::size_t offset = 0; offset < text.size(); ++query.characters) {
    if (!is_han(text::next_code_point(text, offset))) query.all_han = false;
  }
  return query;
}

CandidateTexts::CandidateTexts(database::Connection& connection, const Query& query, Reading reading)
    : connection_(connection),
      query_(query),
      reading_(reading),
      key_(choose_way(query, false) == Way::trigram ? phrase(query.text) : std::string(query.text)),
      select_(blocks_select(query)) {}

Done CandidateTexts::of_document(const ScopeDocument& document, bool longline, const TakeText& take) {
  if (choose_way(query_, longline) == Way::whole_text) {
    auto bytes = files::read_text_file(document.path);
    if (!bytes) return std::unexpected(bytes.error());
    take(text::normalize_newlines(*bytes), 0);
    return {};
  }
  if (reading_ == Reading::one_snapshot && choose_way(query_, longline) == Way::trigram) {
    return of_library_matches(document, take);
  }
  auto select = select_.get(connection_);
  if (!select) return std::unexpected(select.error());
  if (auto bound = bind_all(**select, key_, document.item.rel); !bound) return bound;
  for (;;) {
    auto stepped = (*select)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) return (*select)->reset();
    take((*select)->column_text(1), static_cast<std::size_t>((*select)->column_int64(0)));
  }
}

Done CandidateTexts::of_library_matches(const ScopeDocument& document, const TakeText& take) {
  if (!matching_ids_) {
    auto match = match_library_.get(connection_);
    if (!match) return std::unexpected(match.error());
    if (auto bound = bind_all(**match, key_); !bound) return bound;
    std::vector<std::int64_t> ids;
    for (;;) {
      auto stepped = (*match)->step();
      if (!stepped) return std::unexpected(stepped.error());
      if (*stepped == database::Step::done) break;
      ids.push_back((*match)->column_int64(0));
    }
    std::ranges::sort(ids);
    matching_ids_ = std::move(ids);
  }
  auto blocks = document_blocks_.get(connection_);
  if (!blocks) return std::unexpected(blocks.error());
  if (auto bound = bind_all(**blocks, document.item.rel); !bound) return bound;
  std::vector<std::pair<std::int64_t, std::size_t>> matched;  // id, at
  for (;;) {
    auto stepped = (*blocks)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) break;
    const std::int64_t id = (*blocks)->column_int64(0);
    if (std::ranges::binary_search(*matching_ids_, id)) {
      matched.emplace_back(id, static_cast<std::size_t>((*blocks)->column_int64(1)));
    }
  }
  for (const auto& [id, at] : matched) {
    auto body = block_body_.get(connection_);
    if (!body) return std::unexpected(body.error());
    if (auto bound = bind_all(**body, id); !bound) return bound;
    auto stepped = (*body)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::row) take((*body)->column_text(0), at);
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

}  // namespace penwick::search
