/*
 * Takes the library's locks and, under the workspace file's lock, brings the in-memory workspace
 * up to the file on disk. lock_workspace_file compares a revision of the file's bytes with the
 * last one recorded and, on a difference, parses the settings and adopts them through
 * adopt_settings. lock_root and lock_roots only take root locks and read nothing.
 */
#include "library/locks.hpp"

#include <algorithm>
#include <utility>

#include "errors/codes.hpp"
#include "platform/file_system.hpp"
#include "text/revision.hpp"

namespace penwick::library {
namespace {

// Takes `settings` as the workspace's own, keeping what the process knows of
// roots that are still there.
std::expected<void, std::string> adopt_settings(Workspace& workspace, model::Settings settings) {
  if (settings.managed != workspace.settings.managed) {
    const auto parent = parent_folder(settings.managed);
    if (!parent) return std::unexpected(std::string(errors::invalid_path));
    workspace.index_folder = *parent / library_index_folder_name;
    workspace.titles.clear();
  }
  const auto mounted = [&](std::string_view id) {
    return std::ranges::any_of(settings.external, [&](const model::Mount& mount) { return mount.id == id; });
  };
  // The library's entry always stays; entries for mounts missing from the new settings go.
  std::erase_if(workspace.reachable,
                [&](const auto& entry) { return entry.first != managed_root && !mounted(entry.first); });
  for (const model::Mount& mount : settings.external) {
    // Only unrecorded mounts are probed, so a known root keeps its recorded reachability.
    if (!workspace.reachable.contains(mount.id)) workspace.reachable.emplace(mount.id, platform::is_folder(mount.path));
  }
  workspace.settings = std::move(settings);
  return {};
}

}  // namespace

std::expected<platform::FolderLock, std::string> lock_workspace_file(Workspace& workspace) {
  auto lock = platform::FolderLock::take(workspace.app_folder, platform::LockRank::workspace_file);
  if (!lock) return std::unexpected(lock.error());
  auto bytes = platform::read_file_if_present(workspace.app_folder / workspace_file_name);
  if (!bytes) return std::unexpected(bytes.error());
  // No file yet: the settings in memory stand.
  if (!*bytes) return lock;
  std::string revision = text::content_revision(**bytes);
  if (revision == workspace.file_revision) return lock;
  auto settings = settings_from_bytes(**bytes);
  if (!settings) return std::unexpected(settings.error());
  if (auto adopted = adopt_settings(workspace, std::move(*settings)); !adopted) return std::unexpected(adopted.error());
  // Recorded only after adoption succeeds, so a file that failed to parse or adopt is read again
  // on the next lock.
  workspace.file_revision = std::move(revision);
  return lock;
}

std::expected<platform::FolderLock, std::string> lock_root(const outline_store::RootContext& root) {
  return platform::FolderLock::take(root.root, platform::LockRank::root);
}

std::expected<std::vector<platform::FolderLock>, std::string> lock_roots(
    const Workspace& workspace, std::initializer_list<std::string_view> ids, platform::LockWaiting waiting) {
  std::vector<fs::path> folders;
  for (const std::string_view id : ids) {
    // An id that yields no path is skipped without an error.
    if (auto folder = root_path(workspace, id)) folders.push_back(std::move(*folder));
  }
  return platform::take_folder_locks(folders, platform::LockRank::root, waiting);
}

}  // namespace penwick::library
