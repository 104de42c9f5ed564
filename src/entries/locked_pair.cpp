/*
 * Locks both roots in one call before resolving either item, then moves the locks and both paths
 * into the returned pair. When a resolve fails, the locks are dropped along with the local result,
 * so no lock outlives a failed call.
 */
#include "entries/locked_pair.hpp"

#include "folder_tidy/folder_tidy.hpp"

namespace penwick::entries {

std::expected<LockedPair, std::string> lock_and_resolve(const library::Workspace& workspace,
                                                        const model::Item& source, const model::Item& destination) {
  auto locks = folder_tidy::lock_roots_for_change(workspace, {source.root, destination.root});
  if (!locks) return std::unexpected(locks.error());
  auto source_path = library::resolve_item(workspace, source);
  if (!source_path) return std::unexpected(source_path.error());
  auto destination_path = library::resolve_item(workspace, destination);
  if (!destination_path) return std::unexpected(destination_path.error());
  return LockedPair{std::move(*locks), std::move(*source_path), std::move(*destination_path)};
}

}  // namespace penwick::entries
