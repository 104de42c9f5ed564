// Shared by the operations of this module that work in two places at once
// (moving, splitting): the roots of both are locked together first, and both
// places are resolved under those locks, so neither can change in between.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "library/workspace.hpp"
#include "model/records.hpp"
#include "platform/folder_lock.hpp"

namespace penwick::entries {

struct LockedPair {
  std::vector<platform::FolderLock> locks;  // held as long as the pair lives
  std::filesystem::path source;
  std::filesystem::path destination;
};

// The locks of the roots of `source` and `destination` (one lock when they
// share a root), taken by `folder_tidy::lock_roots_for_change`, then both
// resolved. Errors, in this order: those of `lock_roots_for_change`, of
// `resolve_item` for `source`, then for `destination`.
[[nodiscard]] std::expected<LockedPair, std::string> lock_and_resolve(const library::Workspace& workspace,
                                                                      const model::Item& source,
                                                                      const model::Item& destination);

}  // namespace penwick::entries
