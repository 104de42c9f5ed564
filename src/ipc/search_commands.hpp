// The commands that reach a root's index database: `find_in_library`, the
// library search, and `cache_analysis`, which keeps the statistics the
// interface computed for one revision of a document. Both hold the workspace
// lock only while they resolve their scope; the database work runs unlocked.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"
#include "model/outline.hpp"
#include "model/records.hpp"

namespace penwick::ipc {

// Lists the scope, then finds its root's index folder (two lock spans), then
// searches: a bad scope is reported before a bad query.
[[nodiscard]] std::expected<model::SearchResult, std::string> find_in_library(Writer& writer, const model::Item& at,
                                                                             std::string_view query,
                                                                             std::uint64_t offset);

// Stores the statistics under `at.rel` as given; only `at.root` is resolved,
// and the revision is not compared with the file.
[[nodiscard]] std::expected<void, std::string> cache_analysis(Writer& writer, const model::Item& at,
                                                              std::string_view revision, const model::Metrics& value);

[[nodiscard]] Reply run_find_in_library(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_cache_analysis(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
