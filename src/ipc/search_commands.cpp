/*
 * Implements the index commands. Each one first resolves its scope under the workspace lock, then
 * calls the search module with the index folder once the lock is released. The run_ wrappers
 * decode the JSON arguments by name, call the typed function and turn its result or error into a
 * Reply; cache_analysis answers JSON null on success.
 */
#include "ipc/search_commands.hpp"

#include "ipc/arguments.hpp"
#include "ipc/scope.hpp"
#include "search/index.hpp"
#include "search/search.hpp"

namespace penwick::ipc {

std::expected<model::SearchResult, std::string> find_in_library(Writer& writer, const model::Item& at,
                                                               std::string_view query, std::uint64_t offset) {
  // The documents are listed first, so a scope whose rel does not resolve fails here, even though
  // resolve_command_scope alone ignores rel.
  auto documents = collect_scope_documents(writer, at);
  if (!documents) return std::unexpected(documents.error());
  auto index_folder = resolve_command_scope(writer, at);
  if (!index_folder) return std::unexpected(index_folder.error());
  // The query is handed on unchecked, so its errors can only come after both scope steps succeed.
  return search::search_library(*index_folder, *documents, query, offset);
}

std::expected<void, std::string> cache_analysis(Writer& writer, const model::Item& at, std::string_view revision,
                                                const model::Metrics& value) {
  auto index_folder = resolve_command_scope(writer, at);
  if (!index_folder) return std::unexpected(index_folder.error());
  return search::store_analysis(*index_folder, at.rel, revision, value);
}

Reply run_find_in_library(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument, StringArgument, json::Optional<IntegerArgument>>(
      arguments, "find_in_library", {"at", "query", "offset"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [at, query, offset] = *decoded;
  // A missing offset starts at the first result, 0.
  auto found = find_in_library(app.writer, at, query, offset.value_or(0));
  if (!found) return error_reply(found.error());
  return json_or_error(model::write_search_result(*found));
}

Reply run_cache_analysis(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument, StringArgument, json::RecordOf<model::Metrics>>(
      arguments, "cache_analysis", {"at", "revision", "value"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [at, revision, value] = *decoded;
  if (auto stored = cache_analysis(app.writer, at, revision, value); !stored) return error_reply(stored.error());
  return json_reply("null");
}

}  // namespace penwick::ipc
