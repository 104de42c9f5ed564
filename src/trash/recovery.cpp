// Making the trash map and the trash folder agree again after a run was
// killed between its steps, or after something outside the program changed
// the trash folder.
//
// Trashing and restoring each save a copy of the entry's metadata in both of
// its places first, move the entry, and then save without the copy the entry
// left (metadata_copies.cpp). So a key whose entry is not in the trash
// folder is dropped with its metadata, since the entry, if it still stands
// in the tree, holds its own there; and while a key's entry lies in the
// trash, the copy that a killed run left at the rel its step record names is
// dropped where nobody changed it since. Entries in the trash folder that no
// key names were put there by hand; they are listed under their own name,
// to be restored at the top of their root.
//
// The settling is worked out in memory (`settle_trash_map`), so a reader can
// show the trash as it will be without writing anything; the operations that
// change the trash save it, and so does the start of every process
// (`settle_interrupted_trash`), which removes the step record.
#include <set>

#include "errors/errors.hpp"
#include "library/locks.hpp"
#include "library/metadata_folder.hpp"
#include "library/names.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "trash/steps.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {
namespace {

// The names in the trash folder and what its purge staging folders hold.
struct TrashContents {
  // Documents and folders directly in the trash folder, under visible names.
  std::set<std::string> entries;
  // Keys whose entries a staging folder holds and will not delete: a purge
  // that is still running, or one whose settling will put them back because
  // the manifest still lists them with the rel its record names.
  std::set<std::string> held;
};

// Adds to `held` what the staging folder `staging` keeps for the trash.
std::expected<void, std::string> add_held_names(const fs::path& staging, const TrashMap& listed,
                                                std::set<std::string>& held) {
  auto found = inspect_purge_staging(staging);
  if (!found) return std::unexpected(found.error());
  if (found->state == FoundPurge::State::abandoned) return {};
  auto staged = platform::list_folder(staging);
  if (!staged) return std::unexpected(staged.error());
  for (const platform::FolderEntry& entry : *staged) {
    if (!is_trash_entry(entry.kind)) continue;
    if (found->state == FoundPurge::State::running) {
      held.insert(entry.name);
      continue;
    }
    const auto recorded = found->purge_set.find(entry.name);
    const auto now = listed.find(entry.name);
    if (recorded != found->purge_set.end() && now != listed.end() && recorded->second == now->second) {
      held.insert(entry.name);
    }
  }
  return {};
}

std::expected<TrashContents, std::string> trash_contents(const fs::path& trash_folder, const TrashMap& listed) {
  TrashContents contents;
  auto kind = platform::entry_kind_if_present(trash_folder, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (!*kind) return contents;
  auto entries = platform::list_folder(trash_folder);
  if (!entries) return std::unexpected(entries.error());
  for (const platform::FolderEntry& entry : *entries) {
    if (is_purge_staging(entry)) {
      if (auto added = add_held_names(trash_folder / entry.name, listed, contents.held); !added) {
        return std::unexpected(added.error());
      }
    } else if (!entry.name.starts_with('.') && is_trash_entry(entry.kind)) {
      contents.entries.insert(entry.name);
    }
  }
  return contents;
}

// Drops the copy that a run killed after its first save left at the rel
// `step` names, while the key's entry lies in the trash.
bool strip_copies_left_by(model::Manifest& manifest, const fs::path& root_folder, const std::optional<TrashStep>& step,
                          const TrashContents& contents) {
  if (!step || step->rel.empty() || !library::validate_rel(step->rel) || !manifest.trash.contains(step->key)) {
    return false;
  }
  if (!contents.entries.contains(step->key) && !contents.held.contains(step->key)) return false;
  return strip_copies(manifest, step->key, step->rel, root_folder);
}

}  // namespace

std::expected<bool, std::string> settle_trash_map(model::Manifest& manifest, const fs::path& root_folder) {
  auto trash_folder = trash_folder_path(root_folder);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  auto contents = trash_contents(*trash_folder, manifest.trash);
  if (!contents) return std::unexpected(contents.error());
  auto step = read_trash_step(root_folder);
  if (!step) return std::unexpected(step.error());

  bool changed = strip_copies_left_by(manifest, root_folder, *step, *contents);
  for (const auto& [key, rel] : TrashMap(manifest.trash)) {
    if (contents->entries.contains(key) || contents->held.contains(key)) continue;
    unlist_key(manifest, key);
    changed = true;
  }
  for (const std::string& name : contents->entries) {
    if (!is_valid_trash_key(name) || manifest.trash.contains(name)) continue;
    manifest.trash.emplace(name, name);
    changed = true;
  }
  return changed;
}

std::expected<void, std::string> recover_trash(const outline_store::RootContext& root) {
  if (auto finished = finish_pending_purge(root); !finished) return finished;
  auto trash_folder = trash_folder_path(root.root);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  // A manifest save killed before its rename leaves its temporary file.
  platform::remove_leftovers(trash_folder->parent_path(), platform::Place::programs_folder);
  auto loaded = outline_store::load_manifest(root);
  if (!loaded) return std::unexpected(loaded.error());
  auto changed = settle_trash_map(loaded->manifest, root.root);
  if (!changed) return std::unexpected(changed.error());
  if (*changed) {
    ++loaded->manifest.trash_generation;
    if (auto saved = outline_store::save_manifest(root, loaded->manifest, loaded->revision,
                                                  outline_store::RecordChange::moves_or_removes);
        !saved) {
      return saved;
    }
  }
  // The record of a killed run has served once the map is settled.
  return remove_trash_step(root.root);
}

std::expected<void, std::string> settle_interrupted_trash(const library::Workspace& workspace,
                                                          std::string_view root_id) {
  auto root = library::root_context(workspace, root_id);
  if (!root) return std::unexpected(root.error());
  // The one look that every start pays for each root while no trash or
  // restore was killed; `recover_trash` reads the record only from the
  // root's own ".novel".
  const fs::path record = root->root / library::metadata_folder_name / trash_step_name;
  auto present = platform::entry_kind_if_present(record, platform::Links::no_follow);
  if (!present) return std::unexpected(present.error());
  if (!*present) return {};
  return errors::contain_failures([&]() -> std::expected<void, std::string> {
    // A trash or restore still running holds the lock; a start does not
    // wait for it.
    auto lock = library::lock_roots(workspace, {root_id}, platform::LockWaiting::at_once);
    if (!lock) return std::unexpected(lock.error());
    return recover_trash(*root);
  });
}

}  // namespace penwick::trash
