// What a scope `Item` (a document, a folder, or a root with the empty rel)
// covers: the index folder of its root and its documents. Each takes the
// workspace lock for the call only.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "ipc/writer.hpp"
#include "model/records.hpp"
#include "search/index.hpp"

namespace penwick::ipc {

// The index folder of `item.root`; `item.rel` is neither checked nor used.
// "UNKNOWN_ROOT", "ACCESS" and the errors of loading the workspace.
[[nodiscard]] std::expected<fs::path, std::string> resolve_command_scope(Writer& writer, const model::Item& item);

// The documents the scope covers, in tree order: a document item gives
// itself (whatever its extension), a folder every document at any depth below
// it, the root every document of the root. The errors of `resolve_item`, of
// building the tree (a folder that cannot be listed; documents themselves
// are not examined, so their readers meet a file that went away), and
// "UNKNOWN_ROOT" for a root the tree lacks. The lock is held through the walk
// of the tree.
[[nodiscard]] std::expected<std::vector<search::ScopeDocument>, std::string> collect_scope_documents(
    Writer& writer, const model::Item& item);

}  // namespace penwick::ipc
