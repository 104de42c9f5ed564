// Moving the library: check, copy into a staging folder, put the copy in
// place with one rename, then point the workspace at it.
#include "entries/migration.hpp"

#include <utility>

#include "folder_tidy/folder_tidy.hpp"
#include "library/locks.hpp"
#include "library/mounts.hpp"
#include "library/names.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/staging_folder.hpp"

namespace penwick::entries {
namespace {

namespace fs = std::filesystem;

// Whether the two folders are one, or one lies inside the other.
bool overlapping(const fs::path& a, const fs::path& b) { return library::is_within(a, b) || library::is_within(b, a); }

// Both sides are compared with links resolved: a link in the stored library
// path must not hide that the chosen folder lies inside the library, which
// would copy the library into itself.
std::expected<void, std::string> check_target(const library::Workspace& workspace, const fs::path& library_folder,
                                              const fs::path& chosen, const fs::path& target) {
  const auto refused = [] { return std::unexpected(std::string(library::overlap)); };
  if (platform::entry_kind(target, platform::Links::follow)) return refused();
  if (library::is_within(chosen, library_folder)) return refused();
  for (const model::Mount& mount : workspace.settings.external) {
    if (overlapping(target, library::comparable_root_path(mount.path))) return refused();
  }
  return {};
}

// Points the workspace at the new library; the settings go back when they
// cannot be saved.
std::expected<void, std::string> adopt_library(library::Workspace& workspace, const fs::path& chosen,
                                               const fs::path& target) {
  fs::path former = std::exchange(workspace.settings.managed, target);
  if (auto saved = library::save_workspace(workspace); !saved) {
    workspace.settings.managed = std::move(former);
    return std::unexpected(saved.error());
  }
  workspace.index_folder = chosen / library::library_index_folder_name;
  workspace.titles.clear();
  return {};
}

}  // namespace

std::expected<void, std::string> migrate_library(library::Workspace& workspace, const fs::path& chosen_folder) {
  // The library must not change while it is copied, nor the workspace file
  // between the check and the save.
  auto workspace_lock = library::lock_workspace_file(workspace);
  if (!workspace_lock) return std::unexpected(workspace_lock.error());
  auto library_lock = folder_tidy::lock_roots_for_change(workspace, {library::managed_root});
  if (!library_lock) return std::unexpected(library_lock.error());
  auto chosen = platform::canonical_path(chosen_folder);
  if (!chosen) return std::unexpected(chosen.error());
  auto stored_library = library::root_path(workspace, library::managed_root);
  if (!stored_library) return std::unexpected(stored_library.error());
  const fs::path target = *chosen / library_folder_name;
  if (target == *stored_library) return {};

  // The folder that is checked is the one that is copied.
  const fs::path library_folder = library::comparable_root_path(*stored_library);
  if (auto checked = check_target(workspace, library_folder, *chosen, target); !checked) return checked;

  platform::remove_leftovers(*chosen, platform::Place::writers_folder);
  auto staging = platform::StagingFolder::create(*chosen, migration_staging_prefix,
                                                 migration_staging_random_characters);
  if (!staging) return std::unexpected(staging.error());
  const fs::path copy = staging->path() / library_folder_name;
  if (auto copied = library::copy_tree(library_folder, copy); !copied) return copied;
  if (auto placed = library::rename_no_clobber(copy, target); !placed) return placed;
  return adopt_library(workspace, *chosen, target);
}

}  // namespace penwick::entries
