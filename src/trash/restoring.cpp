// Moving a trashed entry back to the rel it had. Its parent folders are made
// again where they are gone; a name taken meanwhile gives a free one nearby.
// As trashing, it takes three steps: the manifest is saved with a copy of
// the key's metadata at the entry's new place, the entry moves, and the
// manifest is saved without the key. A kill anywhere leaves the entry with
// its own metadata wherever it stands (`recover_trash` drops the key, or,
// while the entry still lies in the trash, the copy at the place the step
// record names); a failed step puts the entry back into the trash and saves
// the manifest as it was.
#include <algorithm>

#include "errors/codes.hpp"
#include "folder_tidy/folder_tidy.hpp"
#include "library/order_tags.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/folders.hpp"
#include "trash/steps.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {
namespace {

// The rel of the folder that will hold the restored entry: every segment of
// `parent_rel` is walked from the root, kept when a folder stands there, made
// when nothing does, and replaced by a new folder under a free name when
// something else (a file, a link) took it.
std::expected<std::string, std::string> recreate_parents(const library::Workspace& workspace,
                                                         std::string_view root_id, std::string_view parent_rel) {
  std::string made_rel;
  for (std::size_t start = 0; start < parent_rel.size();) {
    const std::size_t slash = std::min(parent_rel.find('/', start), parent_rel.size());
    const std::string segment(parent_rel.substr(start, slash - start));
    start = slash + 1;

    auto folder = library::resolve_item(workspace, model::Item{std::string(root_id), made_rel});
    if (!folder) return std::unexpected(folder.error());
    auto kind = platform::entry_kind_if_present(*folder / segment, platform::Links::no_follow);
    if (!kind) return std::unexpected(kind.error());
    std::string used = segment;
    if (!*kind || **kind != platform::EntryKind::folder) {
      if (*kind) used = library::unique_name(*folder, segment, library::EntryType::folder);
      if (auto made = platform::create_folder(*folder / used); !made) return std::unexpected(made.error());
    }
    made_rel = library::join_rel(made_rel, used);
  }
  return made_rel;
}

// Where the trashed entries lie; it must exist, and not as a link.
std::expected<fs::path, std::string> existing_trash_folder(const fs::path& root_folder) {
  auto trash_folder = trash_folder_path(root_folder);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  if (auto kind = platform::entry_kind(*trash_folder, platform::Links::no_follow); !kind) {
    return std::unexpected(kind.error());
  }
  return trash_folder;
}

// The last step: the entry stands in the tree with its metadata now, so
// the key goes.
std::expected<void, std::string> unlist_restored_key(const outline_store::RootContext& root, const std::string& key) {
  return library::update_manifest(root, outline_store::RecordChange::moves_or_removes,
                                  [&](model::Manifest& manifest) { unlist_key(manifest, key); });
}

}  // namespace

std::expected<model::Item, std::string> restore_from_trash(const library::Workspace& workspace, std::string_view root_id,
                                                           std::string_view key) {
  auto lock = folder_tidy::lock_roots_for_change(workspace, {root_id});
  if (!lock) return std::unexpected(lock.error());
  auto root = library::root_context(workspace, root_id);
  if (!root) return std::unexpected(root.error());
  if (auto recovered = recover_trash(*root); !recovered) return std::unexpected(recovered.error());
  auto loaded = outline_store::load_manifest(*root);
  if (!loaded) return std::unexpected(loaded.error());
  model::Manifest& manifest = loaded->manifest;

  if (!is_valid_trash_key(key)) return std::unexpected(std::string(invalid_trash_entry));
  const auto listed = manifest.trash.find(std::string(key));
  if (listed == manifest.trash.end()) return std::unexpected(std::string(missing));
  const std::string stored_rel = listed->second;
  // The empty rel is the root itself, which is never trashed: restoring to
  // it would put the entry into the root under a made-up name.
  if (stored_rel.empty()) return std::unexpected(std::string(errors::invalid_path));
  if (auto valid = library::validate_rel(stored_rel); !valid) return std::unexpected(valid.error());

  auto parent_rel = recreate_parents(workspace, root_id, library::rel_parent(stored_rel));
  if (!parent_rel) return std::unexpected(parent_rel.error());
  auto parent = library::resolve_item(workspace, model::Item{std::string(root_id), *parent_rel});
  if (!parent) return std::unexpected(parent.error());
  auto trash_folder = existing_trash_folder(root->root);
  if (!trash_folder) return std::unexpected(trash_folder.error());

  const fs::path trashed = *trash_folder / std::string(key);
  const std::string name = library::unique_name(*parent, library::rel_name(stored_rel), entry_type_of(trashed));
  const std::string new_rel = library::join_rel(*parent_rel, name);
  auto step = PendingTrashStep::write(root->root, std::string(key), new_rel);
  if (!step) return std::unexpected(step.error());
  const model::Manifest before = manifest;
  attach_copies(manifest, std::string(key), *parent_rel, name);
  if (auto saved = outline_store::save_manifest(*root, manifest, loaded->revision,
                                                outline_store::RecordChange::moves_or_removes);
      !saved) {
    return std::unexpected(saved.error());
  }
  const EntryMove move{.from = trashed, .to = *parent / name};
  if (auto moved = library::rename_no_clobber(move.from, move.to); !moved) {
    return undo_run(*root, before, std::nullopt, moved.error(), *step);
  }
  if (auto unlisted = unlist_restored_key(*root, std::string(key)); !unlisted) {
    return undo_run(*root, before, move, unlisted.error(), *step);
  }
  return model::Item{std::string(root_id), new_rel};
}

}  // namespace penwick::trash
