// Mounting, creating and renaming peers, and unmounting roots.
#include "library/mounts.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "errors/codes.hpp"
#include "library/locks.hpp"
#include "library/names.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"

namespace penwick::library {
namespace {


enum class Relation { apart, same, overlapping };

Relation relation(const fs::path& folder, const fs::path& root) {
  if (folder == root) return Relation::same;
  if (is_within(folder, root) || is_within(root, folder)) return Relation::overlapping;
  return Relation::apart;
}

struct RootFolder {
  std::string id;
  fs::path path;
};

// The library first, then the mounts in their stored order.
std::vector<RootFolder> root_folders(const Workspace& workspace) {
  std::vector<RootFolder> roots{{std::string(managed_root), workspace.settings.managed}};
  for (const model::Mount& mount : workspace.settings.external) roots.push_back({mount.id, mount.path});
  return roots;
}

// The id of the first root that `folder` is, or the error when it lies inside
// one or holds one; none when it is apart from every root.
std::expected<std::optional<std::string>, std::string> existing_root(const Workspace& workspace,
                                                                     const fs::path& folder) {
  for (const RootFolder& root : root_folders(workspace)) {
    switch (relation(folder, comparable_root_path(root.path))) {
      case Relation::same:
        return root.id;
      case Relation::overlapping:
        return std::unexpected(std::string(overlap));
      case Relation::apart:
        break;
    }
  }
  return std::nullopt;
}

model::Mount* peer_mount(Workspace& workspace, std::string_view root) {
  auto& mounts = workspace.settings.external;
  auto found = std::ranges::find_if(mounts, [&](const model::Mount& mount) { return mount.peer && mount.id == root; });
  return found == mounts.end() ? nullptr : &*found;
}

}  // namespace

fs::path comparable_root_path(const fs::path& stored) {
  auto canonical = platform::canonical_path(stored);
  return canonical ? std::move(*canonical) : stored;
}

std::expected<std::string, std::string> mount_folder(Workspace& workspace, const fs::path& folder, MountKind kind) {
  auto lock = lock_workspace_file(workspace);
  if (!lock) return std::unexpected(lock.error());
  auto canonical = platform::canonical_path(folder);
  if (!canonical) return std::unexpected(canonical.error());
  if (!platform::is_folder(*canonical)) return std::unexpected(std::string(not_folder));
  auto existing = existing_root(workspace, *canonical);
  if (!existing) return std::unexpected(existing.error());
  if (*existing) {
    // Choosing the folder again is how a root recorded unreachable comes back.
    workspace.reachable.insert_or_assign(**existing, true);
    return std::move(**existing);
  }

  std::string id = mounted_root_id(*canonical, workspace.settings.external);
  workspace.settings.external.push_back(
      model::Mount{.peer = kind == MountKind::peer, .id = id, .path = std::move(*canonical)});
  if (auto saved = save_workspace(workspace); !saved) {
    workspace.settings.external.pop_back();
    return std::unexpected(saved.error());
  }
  workspace.reachable.insert_or_assign(id, true);
  return id;
}

std::expected<model::Item, std::string> create_peer(Workspace& workspace, std::string_view name) {
  // Held from choosing the free name until the folder is mounted.
  auto lock = lock_workspace_file(workspace);
  if (!lock) return std::unexpected(lock.error());
  auto library = root_path(workspace, managed_root);
  if (!library) return std::unexpected(library.error());
  const auto parent = parent_folder(*library);
  if (!parent) return std::unexpected(std::string(errors::invalid_path));
  auto valid = validate_name(name);
  if (!valid) return std::unexpected(valid.error());

  const fs::path folder = *parent / unique_name(*parent, *valid, EntryType::folder);
  if (auto made = platform::create_folder(folder); !made) return std::unexpected(made.error());
  auto id = mount_folder(workspace, folder, MountKind::peer);
  if (!id) {
    // Only while empty: whatever someone put into it meanwhile is kept. A
    // failure is dropped, since an empty folder left behind loses nothing.
    (void)platform::remove_empty_folder(folder);
    return std::unexpected(id.error());
  }
  return model::Item{std::move(*id), ""};
}

std::expected<model::Item, std::string> rename_peer(Workspace& workspace, std::string_view root,
                                                    std::string_view name) {
  auto lock = lock_workspace_file(workspace);
  if (!lock) return std::unexpected(lock.error());
  // Work in the root waits for its rename, and the rename for that work.
  auto root_lock = lock_roots(workspace, {root});
  if (!root_lock) return std::unexpected(root_lock.error());
  model::Mount* mount = peer_mount(workspace, root);
  if (mount == nullptr) return std::unexpected(std::string(root_operation));
  if (auto path = root_path(workspace, root); !path) return std::unexpected(path.error());
  auto valid = validate_name(name);
  if (!valid) return std::unexpected(valid.error());
  // A peer lies beside the library folder; a hand-edited workspace file could
  // still name a folder without a parent.
  const auto parent = parent_folder(mount->path);
  if (!parent) return std::unexpected(std::string(errors::invalid_path));

  const model::Item item{std::string(root), ""};
  const fs::path old_path = mount->path;
  const fs::path new_path = *parent / *valid;
  if (new_path == old_path) return item;
  if (auto renamed = rename_no_clobber(old_path, new_path); !renamed) return std::unexpected(renamed.error());

  mount->path = new_path;
  if (auto saved = save_workspace(workspace); !saved) {
    mount->path = old_path;
    if (auto back = rename_no_clobber(new_path, old_path); !back) return std::unexpected(back.error());
    return std::unexpected(saved.error());
  }
  return item;
}

std::expected<void, std::string> unmount_root(Workspace& workspace, std::string_view root) {
  if (root == managed_root) return std::unexpected(std::string(managed_root_refused));
  auto lock = lock_workspace_file(workspace);
  if (!lock) return std::unexpected(lock.error());
  auto& mounts = workspace.settings.external;
  const auto is_root = [&](const model::Mount& mount) { return mount.id == root; };
  if (std::ranges::none_of(mounts, is_root)) return std::unexpected(std::string(unknown_root));

  const std::vector<model::Mount> before = mounts;
  std::erase_if(mounts, is_root);
  if (auto saved = save_workspace(workspace); !saved) {
    mounts = before;
    return std::unexpected(saved.error());
  }
  if (auto recorded = workspace.reachable.find(root); recorded != workspace.reachable.end()) {
    workspace.reachable.erase(recorded);
  }
  // Mostly there is no marker to delete; either way the root is gone.
  (void)platform::remove_file(access_marker_path(workspace.app_folder, root));
  return {};
}

}  // namespace penwick::library
