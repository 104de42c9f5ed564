// The library commands that hold the workspace lock for their whole work:
// `workspace` (the tree) and `trash_preview` (one page of a trashed entry);
// `mutate` has a file of its own.
#pragma once

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"

namespace penwick::ipc {

[[nodiscard]] Reply run_workspace(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_trash_preview(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
