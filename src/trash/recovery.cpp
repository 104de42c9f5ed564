// Making the trash map and the trash folder agree again after a run was
// killed between its two steps.
//
// Trashing saves the key first and moves the entry after; restoring moves the
// entry first and saves after. Either way a kill between the steps leaves the
// entry in the tree and a key whose entry is not in the trash folder: the key
// is dropped and its metadata goes back to the rel it names, as if the
// operation had never begun (or had ended). Entries in the trash folder that
// no key names were left by runs that moved first and saved after; they are
// listed under their own name, to be restored at the top of their root.
#include <set>

#include "library/names.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "trash/steps.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {
namespace {

// The names that stand for entries in the trash: the documents and folders
// in the trash folder, and those a purge still holds in a staging folder it
// has not settled.
std::expected<std::set<std::string>, std::string> names_in_trash(const fs::path& trash_folder) {
  std::set<std::string> names;
  auto kind = platform::entry_kind_if_present(trash_folder, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (!*kind) return names;
  auto entries = platform::list_folder(trash_folder);
  if (!entries) return std::unexpected(entries.error());
  for (const platform::FolderEntry& entry : *entries) {
    if (!entry.name.starts_with(purge_staging_prefix)) {
      if (is_trash_entry(entry.kind)) names.insert(entry.name);
      continue;
    }
    if (entry.kind != platform::EntryKind::folder) continue;
    auto staged = platform::list_folder(trash_folder / entry.name);
    if (!staged) return std::unexpected(staged.error());
    for (const platform::FolderEntry& held : *staged) {
      if (is_trash_entry(held.kind)) names.insert(held.name);
    }
  }
  return names;
}

// Drops a key whose entry is gone from the trash; its metadata goes back to
// the entry standing at its rel, or goes too when nothing stands there.
void take_back_key(model::Manifest& manifest, const fs::path& root_folder, const std::string& key) {
  const std::string rel = manifest.trash.at(key);
  bool in_tree = false;
  if (!rel.empty() && library::validate_rel(rel)) {
    auto kind = platform::entry_kind_if_present(root_folder / rel, platform::Links::no_follow);
    in_tree = kind && kind->has_value();
  }
  if (in_tree) {
    attach_restored_entry(manifest, key, library::rel_parent(rel), library::rel_name(rel));
  } else {
    manifest.trash.erase(key);
    manifest.trash_metadata.erase(key);
  }
}

}  // namespace

std::expected<void, std::string> recover_trash(const outline_store::RootContext& root) {
  if (auto finished = finish_pending_purge(root); !finished) return finished;
  auto trash_folder = trash_folder_path(root.root);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  // A manifest save killed before its rename leaves its temporary file.
  platform::remove_leftovers(trash_folder->parent_path());
  auto names = names_in_trash(*trash_folder);
  if (!names) return std::unexpected(names.error());
  auto loaded = outline_store::load_manifest(root);
  if (!loaded) return std::unexpected(loaded.error());
  model::Manifest& manifest = loaded->manifest;

  bool changed = false;
  for (const auto& [key, rel] : TrashMap(manifest.trash)) {
    if (names->contains(key)) continue;
    take_back_key(manifest, root.root, key);
    changed = true;
  }
  for (const std::string& name : *names) {
    if (!is_valid_trash_key(name) || manifest.trash.contains(name)) continue;
    manifest.trash.emplace(name, name);
    changed = true;
  }
  if (!changed) return {};
  ++manifest.trash_generation;
  return outline_store::save_manifest(root, manifest, loaded->revision);
}

}  // namespace penwick::trash
