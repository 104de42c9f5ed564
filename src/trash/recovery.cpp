// Making the trash map and the trash folder agree again after a run was
// killed between its two steps, or after something outside the program
// changed the trash folder.
//
// Trashing saves the key first and moves the entry after; restoring moves the
// entry first and saves after. Either way a kill between the steps leaves the
// entry in the tree and a key whose entry is not in the trash folder: the key
// is dropped and its metadata goes back to that entry, which the run's step
// record names, as if the operation had never begun (or had ended). A key
// whose entry vanished otherwise goes with its own metadata only. Entries in
// the trash folder that no key names were left by runs that moved first and
// saved after; they are listed under their own name, to be restored at the
// top of their root.
//
// The settling is worked out in memory (`settle_trash_map`), so a reader can
// show the trash as it will be without writing anything; the operations that
// change the trash save it.
#include <set>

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

// Whether the run that `step` records was killed between its two steps for
// the key `key`: the very entry it moved still stands at its rel.
bool interrupted_between_steps(const fs::path& root_folder, const std::optional<TrashStep>& step,
                               const std::string& key) {
  if (!step || step->key != key || step->rel.empty() || !library::validate_rel(step->rel)) return false;
  auto identity = platform::identity_of(root_folder / step->rel);
  return identity && *identity == platform::FileIdentity{step->device, step->inode};
}

// Drops a key whose entry is gone from the trash. When a trash or restore
// was killed between its steps, the metadata goes back to the entry it left
// in the tree; otherwise (the entry was deleted by hand) it goes with the
// key, and whatever stands at the key's rel now keeps its own.
void take_back_key(model::Manifest& manifest, const fs::path& root_folder, const std::optional<TrashStep>& step,
                   const std::string& key) {
  if (interrupted_between_steps(root_folder, step, key)) {
    attach_restored_entry(manifest, key, library::rel_parent(step->rel), library::rel_name(step->rel));
  } else {
    manifest.trash.erase(key);
    manifest.trash_metadata.erase(key);
  }
}

}  // namespace

std::expected<bool, std::string> settle_trash_map(model::Manifest& manifest, const fs::path& root_folder) {
  auto trash_folder = trash_folder_path(root_folder);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  auto contents = trash_contents(*trash_folder, manifest.trash);
  if (!contents) return std::unexpected(contents.error());
  auto step = read_trash_step(root_folder);
  if (!step) return std::unexpected(step.error());

  bool changed = false;
  for (const auto& [key, rel] : TrashMap(manifest.trash)) {
    if (contents->entries.contains(key) || contents->held.contains(key)) continue;
    take_back_key(manifest, root_folder, *step, key);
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
  platform::remove_leftovers(trash_folder->parent_path());
  auto loaded = outline_store::load_manifest(root);
  if (!loaded) return std::unexpected(loaded.error());
  auto changed = settle_trash_map(loaded->manifest, root.root);
  if (!changed) return std::unexpected(changed.error());
  if (*changed) {
    ++loaded->manifest.trash_generation;
    if (auto saved = outline_store::save_manifest(root, loaded->manifest, loaded->revision); !saved) return saved;
  }
  // The record of a killed run has served once the map is settled.
  return remove_trash_step(root.root);
}

}  // namespace penwick::trash
