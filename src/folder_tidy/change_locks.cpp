// The root locks of an operation that changes what a root holds, with a tidy
// that a killed process left half done in the root settled under them first.
#include "folder_tidy/folder_tidy.hpp"
#include "library/locks.hpp"

namespace penwick::folder_tidy {

std::expected<std::vector<platform::FolderLock>, std::string> lock_roots_for_change(
    const library::Workspace& workspace, std::initializer_list<std::string_view> ids) {
  auto locks = library::lock_roots(workspace, ids);
  if (!locks) return locks;
  for (const std::string_view id : ids) {
    // A root that cannot be reached is answered by the operation itself, in
    // its own order of checks.
    if (!library::root_context(workspace, id)) continue;
    if (auto settled = settle_interrupted_tidy(workspace, id); !settled) return std::unexpected(settled.error());
  }
  return locks;
}

}  // namespace penwick::folder_tidy
