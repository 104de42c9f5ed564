// Moving an entry into its root's trash. The manifest is saved with the new
// key first and the entry moved after: a kill in between leaves the entry in
// the tree and a key without its entry, which `recover_trash` takes back to
// the entry that the step record names. The other order would leave an entry
// in the trash folder that no key names, and with it the rel it came from
// lost. A failed move saves the manifest back as it was.
#include "errors/codes.hpp"
#include "folder_tidy/folder_tidy.hpp"
#include "library/order_tags.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/folders.hpp"
#include "trash/steps.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {
namespace {

// The trash folder, made with its parents when missing; a link standing
// there could lead the entry out of the root.
std::expected<fs::path, std::string> prepare_trash_folder(const fs::path& root_folder) {
  auto trash_folder = trash_folder_path(root_folder);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  if (auto made = platform::create_folders(*trash_folder); !made) return std::unexpected(made.error());
  return trash_folder;
}

// Takes the entry's typesetting records, tags, order lists and place in its
// parent's order list out of the manifest and lists the entry under `key`.
void record_trashed_entry(model::Manifest& manifest, const std::string& rel, const std::string& key) {
  model::TrashedMetadata metadata;
  library::detach_subtree(manifest.typography, rel, metadata.typography);
  library::detach_subtree(manifest.tags, rel, metadata.tags);
  library::detach_subtree(manifest.order, rel, metadata.order);
  if (auto parent_list = manifest.order.find(library::rel_parent(rel)); parent_list != manifest.order.end()) {
    metadata.position = order_position(parent_list->second, rel);
    std::erase(parent_list->second, library::rel_name(rel));
  }
  manifest.trash_metadata.insert_or_assign(key, std::move(metadata));
  manifest.trash.insert_or_assign(key, rel);
  ++manifest.trash_generation;
}

// After the entry could not be moved: saves the manifest as it was before
// the key was listed, and answers `move_error`, or the error of that save
// (the key then stays, and `recover_trash` takes it back later).
std::unexpected<std::string> take_back(const outline_store::RootContext& root, const model::Manifest& before,
                                       std::string move_error) {
  auto listed = outline_store::load_manifest(root);
  if (!listed) return std::unexpected(listed.error());
  if (auto saved = outline_store::save_manifest(root, before, listed->revision); !saved) {
    return std::unexpected(saved.error());
  }
  return std::unexpected(std::move(move_error));
}

}  // namespace

std::expected<void, std::string> move_to_trash(const library::Workspace& workspace, const model::Item& at) {
  if (at.rel.empty()) return std::unexpected(std::string(library::root_operation));
  auto lock = folder_tidy::lock_roots_for_change(workspace, {at.root});
  if (!lock) return std::unexpected(lock.error());
  auto path = library::resolve_item(workspace, at);
  if (!path) return std::unexpected(path.error());
  // The tree hides FIFOs, devices and sockets, so the trash does not take them.
  auto kind = platform::entry_kind(*path, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (!is_trash_entry(*kind)) return std::unexpected(std::string(errors::invalid_path));
  auto root = library::root_context(workspace, at.root);
  if (!root) return std::unexpected(root.error());
  if (auto recovered = recover_trash(*root); !recovered) return recovered;
  auto loaded = outline_store::load_manifest(*root);
  if (!loaded) return std::unexpected(loaded.error());

  auto trash_folder = prepare_trash_folder(root->root);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  const std::string key = library::unique_name(*trash_folder, library::rel_name(at.rel), entry_type_of(*path));
  auto step = PendingTrashStep::write(root->root, key, at.rel, *path);
  if (!step) return std::unexpected(step.error());
  const model::Manifest before = loaded->manifest;
  record_trashed_entry(loaded->manifest, at.rel, key);
  if (auto saved = outline_store::save_manifest(*root, loaded->manifest, loaded->revision); !saved) return saved;
  if (auto moved = library::rename_no_clobber(*path, *trash_folder / key); !moved) {
    return take_back(*root, before, moved.error());
  }
  return {};
}

}  // namespace penwick::trash
