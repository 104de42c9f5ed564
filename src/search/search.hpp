// The library search: every occurrence of a query in the documents of a
// scope, counted in full, with one page of hits and their excerpts. Each
// document's index rows are refreshed just before it is searched; the index
// only selects blocks, and occurrences are always found by an exact,
// case-sensitive comparison with the text.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "model/outline.hpp"
#include "search/index.hpp"

namespace penwick::search {

inline constexpr std::string_view query_length = "QUERY_LENGTH";
inline constexpr std::size_t max_query_characters = 512;
inline constexpr std::size_t page_hits = 150;
// A search's own connections wait less for a lock than others do.
inline constexpr std::chrono::milliseconds search_busy_timeout{3'000};
// Characters an excerpt shows before and after its occurrence.
inline constexpr std::size_t excerpt_before = 13;
inline constexpr std::size_t excerpt_after = 22;

// Occurrences in reading order (documents in `documents`' order, then by
// position); `total` counts them all and `hits` holds at most `page_hits`
// of them from index `offset` on. "QUERY_LENGTH" for a query of 0 or more than
// 512 characters, before anything is opened; otherwise the errors of opening
// the index, of reading a document and of SQLite's reads. Rows that cannot be
// written (a lock held too long, a full disk) are left to a later search,
// which finds those documents changed; the answer stands. A damaged
// database is removed and the search run again. The caller holds no lock of
// the writer state.
[[nodiscard]] std::expected<model::SearchResult, std::string> search_library(const fs::path& index_folder,
                                                                            std::span<const ScopeDocument> documents,
                                                                            std::string_view query,
                                                                            std::uint64_t offset);

// The same on `threads` threads (1: on the calling thread alone), each
// with its own connection: they share out the documents of a scope of
// several, and the candidate blocks of a long document in a scope of one.
// The answer does not depend on it.
[[nodiscard]] std::expected<model::SearchResult, std::string> search_library(const fs::path& index_folder,
                                                                            std::span<const ScopeDocument> documents,
                                                                            std::string_view query,
                                                                            std::uint64_t offset, std::size_t threads);

// The threads `search_library` uses for a scope of `documents` documents.
[[nodiscard]] std::size_t default_search_threads(std::size_t documents);

// Counts the non-overlapping occurrences of `query` in `text` into `result`,
// adding a hit for those from index `offset` on while the page has room.
// `base` is the text's start in the document, in UTF-16 code units.
void collect_hits(std::string_view text, std::string_view query, std::size_t base, const model::Item& item,
                  std::uint64_t offset, model::SearchResult& result);

}  // namespace penwick::search
