/*
 * Reads a root's typography map by finding the root's context and loading its stored record, all
 * inside with_workspace, so the lock is released once the map is returned.
 */
#include "ipc/stored_typography.hpp"

#include "library/workspace.hpp"
#include "typography/stored.hpp"

namespace penwick::ipc {

std::expected<model::Typography, std::string> read_root_typography(Writer& writer, std::string_view root) {
  return with_workspace(writer, [&](library::Workspace& workspace) -> std::expected<model::Typography, std::string> {
    auto context = library::root_context(workspace, root);
    if (!context) return std::unexpected(context.error());
    return typography::load_typography(*context);
  });
}

}  // namespace penwick::ipc
