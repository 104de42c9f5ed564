// search_library: check the query -> open the index -> for each document,
// refresh it and pick the way of finding its candidate texts -> count and
// collect the occurrences in each.
#include "search/search.hpp"

#include <algorithm>
#include <cassert>
#include <optional>

#include "files/files.hpp"
#include "search/blocks.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"

namespace penwick::search {
namespace {

using Done = std::expected<void, std::string>;

enum class Way { whole_text, trigram, term, scan };

struct Query {
  std::string_view text;
  std::size_t characters = 0;
  bool all_han = true;
};

Query describe(std::string_view text) {
  Query query{text};
  for (std::size_t offset = 0; offset < text.size(); ++query.characters) {
    if (!is_han(text::next_code_point(text, offset))) query.all_han = false;
  }
  return query;
}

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

// The select of an indexed way; its parameters are the key and the rel.
std::string_view blocks_select(Way way) {
  switch (way) {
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
  assert(false);
  return {};
}

// One search over one connection. The per-document selects are prepared
// once per search, not once per document: with thousands of small documents
// preparing would otherwise cost more than running them.
class Search {
 public:
  Search(database::Connection& connection, const Query& query, std::uint64_t offset)
      : connection_(connection), query_(query), offset_(offset) {}

  Done document(const ScopeDocument& document) {
    if (auto refreshed = refresh_document(connection_, document); !refreshed) return refreshed;
    auto longline = longline_of(document.item.rel);
    if (!longline) return std::unexpected(longline.error());
    const Way way = choose_way(query_, *longline);
    if (way == Way::whole_text) return whole_text(document);
    return blocks(way, document);
  }

  model::SearchResult& result() { return result_; }

 private:
  // A statement prepared on first use, reset for every later run.
  std::expected<database::Statement*, std::string> statement(std::optional<database::Statement>& slot,
                                                             std::string_view sql) {
    if (!slot) {
      auto prepared = connection_.prepare(sql);
      if (!prepared) return std::unexpected(prepared.error());
      slot.emplace(std::move(*prepared));
    } else if (auto reset = slot->reset(); !reset) {
      return std::unexpected(reset.error());
    }
    return &*slot;
  }

  std::expected<bool, std::string> longline_of(std::string_view rel) {
    auto select = statement(longline_select_, "SELECT longline FROM indexed WHERE path=?");
    if (!select) return std::unexpected(select.error());
    if (auto bound = (*select)->bind_text(1, rel); !bound) return std::unexpected(bound.error());
    auto stepped = (*select)->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) return std::unexpected(std::string("Query returned no rows"));
    const bool longline = (*select)->column_int64(0) != 0;
    // A statement left in the middle of its rows would keep its read open
    // into the next document's refresh.
    if (auto reset = (*select)->reset(); !reset) return std::unexpected(reset.error());
    return longline;
  }

  // Collects the hits of every block the way's select returns, in order.
  Done blocks(Way way, const ScopeDocument& document) {
    auto select = statement(blocks_select_, blocks_select(way));
    if (!select) return std::unexpected(select.error());
    const std::string key = way == Way::trigram ? phrase(query_.text) : std::string(query_.text);
    if (auto bound = (*select)->bind_text(1, key); !bound) return bound;
    if (auto bound = (*select)->bind_text(2, document.item.rel); !bound) return bound;
    for (;;) {
      auto stepped = (*select)->step();
      if (!stepped) return std::unexpected(stepped.error());
      if (*stepped == database::Step::done) return {};
      const auto at = static_cast<std::size_t>((*select)->column_int64(0));
      collect_hits((*select)->column_text(1), query_.text, at, document.item, offset_, result_);
    }
  }

  Done whole_text(const ScopeDocument& document) {
    auto bytes = files::read_text_file(document.path);
    if (!bytes) return std::unexpected(bytes.error());
    collect_hits(text::normalize_newlines(*bytes), query_.text, 0, document.item, offset_, result_);
    return {};
  }

  database::Connection& connection_;
  const Query& query_;
  const std::uint64_t offset_;
  model::SearchResult result_;
  std::optional<database::Statement> longline_select_;
  std::optional<database::Statement> blocks_select_;  // one indexed way per query
};

std::expected<model::SearchResult, std::string> search_once(const fs::path& index_folder,
                                                            std::span<const ScopeDocument> documents,
                                                            const Query& query, std::uint64_t offset) {
  auto connection = open_index(index_folder);
  if (!connection) return std::unexpected(connection.error());
  if (auto set = connection->execute("PRAGMA busy_timeout=3000"); !set) return std::unexpected(set.error());
  if (auto created = create_search_tables(*connection); !created) return std::unexpected(created.error());
  Search search(*connection, query, offset);
  for (const ScopeDocument& document : documents) {
    if (auto searched = search.document(document); !searched) return std::unexpected(searched.error());
  }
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
    counted_units += utf16_units(text.substr(counted_bytes, start - counted_bytes));
    counted_bytes = start;
    result.hits.push_back({item, counted_units, excerpt(text, start, start + query.size())});
  }
}

std::expected<model::SearchResult, std::string> search_library(const fs::path& index_folder,
                                                              std::span<const ScopeDocument> documents,
                                                              std::string_view query, std::uint64_t offset) {
  const Query described = describe(query);
  if (described.characters == 0 || described.characters > max_query_characters) {
    return std::unexpected(std::string(search::query_length));
  }
  return rebuilding_damaged_index(index_folder,
                                  [&] { return search_once(index_folder, documents, described, offset); });
}

}  // namespace penwick::search
