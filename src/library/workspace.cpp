// Loading and saving the workspace file, root ids, and resolving root ids and
// items to paths.
#include "library/workspace.hpp"

#include <algorithm>
#include <ranges>

#include "errors/codes.hpp"
#include "files/files.hpp"
#include "library/names.hpp"
#include "library/order_tags.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/file_system.hpp"
#include "platform/folder_lock.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "text/revision.hpp"
#include "text/utf8.hpp"

namespace penwick::library {
namespace {

using platform::EntryKind;
using platform::Links;

constexpr std::size_t root_id_length = 20;

bool has_metadata(const fs::path& path) { return platform::entry_kind(path, Links::follow).has_value(); }

// The program makes every mounted root's id as hex digits; an id of another
// form would name a folder of its own below "indexes" ("../x" leads out).
bool is_root_id(std::string_view id) {
  return id.size() == root_id_length &&
         std::ranges::all_of(id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Mounts by whether their folder is there now; the library root only when its
// access marker exists.
void record_reachability(Workspace& workspace) {
  for (const model::Mount& mount : workspace.settings.external) {
    workspace.reachable.insert_or_assign(mount.id, platform::is_folder(mount.path));
  }
  if (has_metadata(access_marker_path(workspace.app_folder, managed_root))) {
    workspace.reachable.insert_or_assign(std::string(managed_root), platform::is_folder(workspace.settings.managed));
  }
}

// Gives an existing library folder its manifest file when it has none, and
// brings its folder-order database up to date. Only finding the root can
// fail the load; the manifest's own troubles show later in the tree.
std::expected<void, std::string> prepare_library_metadata(const Workspace& workspace) {
  if (!platform::is_folder(workspace.settings.managed)) return {};
  auto context = root_context(workspace, managed_root);
  if (!context) return std::unexpected(context.error());
  // Whoever holds the library's lock now saves its manifest anyway: a start
  // does not wait for it.
  auto lock = platform::FolderLock::take(context->root, platform::LockRank::root, platform::LockWaiting::at_once);
  if (!lock) return {};
  auto materials = outline_store::load_manifest(*context);
  if (!materials) return {};
  if (materials->revision) {
    (void)outline_store::sync_directory_order(context->index, materials->manifest);
  } else {
    (void)outline_store::touch_manifest(*context);
  }
  return {};
}

}  // namespace

std::expected<model::Settings, std::string> settings_from_bytes(std::string_view bytes) {
  auto settings = model::read_settings(bytes);
  if (!settings ||
      !std::ranges::all_of(settings->external, [](const model::Mount& mount) { return is_root_id(mount.id); })) {
    return std::unexpected(std::string(config_invalid));
  }
  return std::move(*settings);
}

std::expected<Workspace, std::string> load_workspace(const fs::path& app_folder, const fs::path& default_library) {
  if (auto made = platform::create_folders(app_folder); !made) return std::unexpected(made.error());
  // Two first starts at once must not both write the file.
  auto lock = platform::FolderLock::take(app_folder, platform::LockRank::workspace_file);
  if (!lock) return std::unexpected(lock.error());
  const fs::path file = app_folder / workspace_file_name;
  auto bytes = platform::read_file_if_present(file);
  if (!bytes) return std::unexpected(bytes.error());
  auto settings = *bytes ? settings_from_bytes(**bytes) : model::Settings{.managed = default_library};
  if (!settings) return std::unexpected(settings.error());

  const bool first_start = !has_metadata(file);
  if (first_start) {
    if (auto made = platform::create_folders(settings->managed); !made) return std::unexpected(made.error());
  }
  const auto library_parent = parent_folder(settings->managed);
  if (!library_parent) return std::unexpected(std::string(errors::invalid_path));

  Workspace workspace{
      .settings = std::move(*settings),
      .app_folder = app_folder,
      .index_folder = *library_parent / library_index_folder_name,
  };
  if (*bytes) workspace.file_revision = text::content_revision(**bytes);
  record_reachability(workspace);
  if (first_start) {
    if (auto saved = save_workspace(workspace); !saved) return std::unexpected(saved.error());
  }
  if (auto prepared = prepare_library_metadata(workspace); !prepared) return std::unexpected(prepared.error());
  return workspace;
}

std::expected<void, std::string> save_workspace(Workspace& workspace) {
  auto bytes = model::write_settings(workspace.settings);
  if (!bytes) return std::unexpected(bytes.error());
  const fs::path target = workspace.app_folder / workspace_file_name;
  platform::remove_leftovers(workspace.app_folder, platform::Place::programs_folder);
  if (!has_metadata(target)) {
    if (auto written = files::write_new_file(target, *bytes); !written) return written;
  } else {
    // The revision is taken right before the write: only a change made during
    // this save counts as a conflict.
    auto current = platform::read_file(target);
    if (!current) return std::unexpected(current.error());
    auto written = files::write_file_if_unchanged(target, text::content_revision(*current), *bytes);
    if (!written) return std::unexpected(written.error());
  }
  workspace.file_revision = text::content_revision(*bytes);
  return {};
}

std::expected<fs::path, std::string> root_path(const Workspace& workspace, std::string_view id) {
  if (auto recorded = workspace.reachable.find(id); recorded != workspace.reachable.end() && !recorded->second) {
    return std::unexpected(std::string(access_denied));
  }
  if (id == managed_root) return workspace.settings.managed;
  for (const model::Mount& mount : workspace.settings.external) {
    if (mount.id == id) return mount.path;
  }
  return std::unexpected(std::string(unknown_root));
}

std::expected<bool, std::string> root_in_workspace_file(const Workspace& workspace, std::string_view id) {
  if (id == managed_root) return true;
  auto bytes = platform::read_file_if_present(workspace.app_folder / workspace_file_name);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return false;
  auto settings = settings_from_bytes(**bytes);
  if (!settings) return std::unexpected(settings.error());
  return std::ranges::any_of(settings->external, [&](const model::Mount& mount) { return mount.id == id; });
}

std::vector<std::string> root_ids(const Workspace& workspace) {
  std::vector<std::string> ids{std::string(managed_root)};
  for (const model::Mount& mount : workspace.settings.external) ids.push_back(mount.id);
  return ids;
}

std::expected<outline_store::RootContext, std::string> root_context(const Workspace& workspace, std::string_view id) {
  auto root = root_path(workspace, id);
  if (!root) return std::unexpected(root.error());
  fs::path index = id == managed_root ? workspace.index_folder : workspace.app_folder / "indexes" / id;
  return outline_store::RootContext{.root = std::move(*root), .index = std::move(index)};
}

std::expected<fs::path, std::string> resolve_item(const Workspace& workspace, const model::Item& item) {
  if (auto valid = validate_rel(item.rel); !valid) return std::unexpected(valid.error());
  auto resolver = RootResolver::of(workspace, item.root);
  if (!resolver) return std::unexpected(resolver.error());
  return resolver->resolve(item.rel);
}

std::expected<RootResolver, std::string> RootResolver::of(const Workspace& workspace, std::string_view id) {
  auto root = root_path(workspace, id);
  if (!root) return std::unexpected(root.error());
  auto canonical_root = platform::canonical_path(*root);
  if (!canonical_root) return std::unexpected(canonical_root.error());
  return RootResolver(std::move(*root), std::move(*canonical_root));
}

std::expected<bool, std::string> RootResolver::passes_no_link(std::string_view rel) const {
  fs::path path = root_;
  for (const auto segment : std::views::split(rel, '/')) {
    path /= std::string_view(segment.begin(), segment.end());
    auto kind = platform::entry_kind(path, Links::no_follow);
    if (!kind) return std::unexpected(kind.error());
    if (*kind == EntryKind::link) return false;
  }
  return true;
}

std::expected<fs::path, std::string> RootResolver::resolve(std::string_view rel) const {
  if (auto valid = validate_rel(rel); !valid) return std::unexpected(valid.error());
  // Most rels pass no link: their entry lies within the root, and looking at
  // each segment costs far less than resolving every folder of the path.
  if (!rel.empty()) {
    auto unlinked = passes_no_link(rel);
    if (!unlinked) return std::unexpected(unlinked.error());
    if (*unlinked) return root_ / rel;
  }
  fs::path path = rel.empty() ? root_ : root_ / rel;
  auto canonical = platform::canonical_path(path);
  if (!canonical) return std::unexpected(canonical.error());
  if (!is_within(*canonical, canonical_root_)) return std::unexpected(std::string(errors::invalid_path));
  // The root folder itself may be reached through a link the user made; only
  // the rel's own last segment must not be one.
  if (!rel.empty()) {
    auto kind = platform::entry_kind(path, Links::no_follow);
    if (!kind) return std::unexpected(kind.error());
    if (*kind == EntryKind::link) return std::unexpected(std::string(errors::invalid_path));
  }
  return path;
}

fs::path access_marker_path(const fs::path& app_folder, std::string_view id) {
  std::string name = "scope-";
  name += id;
  name += ".bookmark";
  return app_folder / name;
}

std::string mounted_root_id(const fs::path& canonical_folder, std::span<const model::Mount> mounts) {
  std::string id =
      text::content_revision(text::replace_invalid_utf8(canonical_folder.native())).substr(0, root_id_length);
  const auto taken = [&](const std::string& candidate) {
    return std::ranges::any_of(mounts, [&](const model::Mount& mount) { return mount.id == candidate; });
  };
  while (taken(id)) id = text::content_revision(id).substr(0, root_id_length);
  return id;
}

std::optional<fs::path> parent_folder(const fs::path& path) {
  fs::path trimmed = path;
  while (!trimmed.has_filename() && trimmed.has_relative_path()) trimmed = trimmed.parent_path();
  if (!trimmed.has_relative_path()) return std::nullopt;
  fs::path parent = trimmed.parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

bool is_within(const fs::path& path, const fs::path& base) {
  return std::mismatch(base.begin(), base.end(), path.begin(), path.end()).first == base.end();
}

}  // namespace penwick::library
