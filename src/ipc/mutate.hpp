// `mutate`: every change of the library, performed under the workspace lock
// and answered with the refreshed tree and the entry to select. Each kind of
// change is turned into the arguments of the store operation that performs
// it here, so the store's modules know nothing of the command's records.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"
#include "library/workspace.hpp"
#include "model/change.hpp"
#include "model/workspace.hpp"

namespace penwick::ipc {

// Performs the change, then rebuilds the tree: a change that succeeded stays
// on disk even when the tree then fails.
[[nodiscard]] std::expected<model::Outcome, std::string> apply_change(Writer& writer, const model::Change& change);

// The tree rebuilt after a change of the library, with the entry to select.
// The caller holds the workspace lock.
[[nodiscard]] std::expected<model::Outcome, std::string> outcome_after_change(library::Workspace& workspace,
                                                                              std::optional<model::Item> selection);

[[nodiscard]] Reply run_mutate(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
