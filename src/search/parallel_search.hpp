// The library search on several threads, for large scopes. Each thread has
// a read connection of its own: it takes documents in tree order, checks
// their stamps and finds their occurrences; one thread writes the documents
// that changed, in groups, while the others go on (when this search holds
// the index's writer lock; else another search writes them); the
// calling thread merges what was found back into tree order, so totals,
// hits, excerpts and pages are those of the search on one thread.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "database/database.hpp"
#include "model/outline.hpp"
#include "search/candidates.hpp"
#include "search/grouped_writes.hpp"
#include "search/index.hpp"

namespace penwick::search {

// `writer` has the search tables and is used only by the writing thread
// until the search ends; the writing thread runs only while `lock` is held. Errors: as the search on one thread, the one of the
// earliest document in tree order that failed.
[[nodiscard]] std::expected<model::SearchResult, std::string> parallel_search(database::Connection& writer,
                                                                             const fs::path& index_folder,
                                                                             WriterLock& lock,
                                                                             std::span<const ScopeDocument> documents,
                                                                             const Query& query, std::uint64_t offset,
                                                                             std::size_t threads);

}  // namespace penwick::search
