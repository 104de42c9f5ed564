// The library commands that hold the workspace lock for their whole work:
// `workspace` (the tree), `trash_preview` (one page of a trashed entry) and
// `mutate` (every change of the library, answered with the refreshed tree
// and the entry to select).
#pragma once

#include <expected>
#include <string>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"
#include "model/change.hpp"
#include "model/workspace.hpp"

namespace penwick::ipc {

// Performs the change, then rebuilds the tree: a change that succeeded stays
// on disk even when the tree then fails.
[[nodiscard]] std::expected<model::Outcome, std::string> apply_change(Writer& writer, const model::Change& change);

[[nodiscard]] Reply run_workspace(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_trash_preview(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_mutate(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
