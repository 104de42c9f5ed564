// Moving an entry into its root's trash, in three steps: the manifest is
// saved with the new key holding a copy of the entry's metadata, the entry
// moves, and the manifest is saved without the copy the entry left in the
// tree. Whenever a kill stops it, the entry finds its own metadata wherever
// it stands: in the tree, where saves, renames and tags of it work as ever
// (`recover_trash` then drops the key), or in the trash under its key
// (`recover_trash` then drops the copy left in the tree, which the step
// record names). A failed step puts the entry back and saves the manifest as
// it was.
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

// The last step: the entry lies in the trash now, so the copy it left in
// the tree goes.
std::expected<void, std::string> strip_left_copies(const outline_store::RootContext& root, const std::string& key,
                                                   const std::string& rel) {
  return library::update_manifest(root, outline_store::RecordChange::moves_or_removes,
                                  [&](model::Manifest& manifest) { strip_copies(manifest, key, rel, root.root); });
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
  auto step = PendingTrashStep::write(root->root, key, at.rel);
  if (!step) return std::unexpected(step.error());
  const model::Manifest before = loaded->manifest;
  list_with_copies(loaded->manifest, at.rel, key);
  if (auto saved = outline_store::save_manifest(*root, loaded->manifest, loaded->revision,
                                                outline_store::RecordChange::moves_or_removes);
      !saved) {
    return saved;
  }
  const EntryMove move{.from = *path, .to = *trash_folder / key};
  if (auto moved = library::rename_no_clobber(move.from, move.to); !moved) {
    return undo_run(*root, before, std::nullopt, moved.error(), *step);
  }
  if (auto stripped = strip_left_copies(*root, key, at.rel); !stripped) {
    return undo_run(*root, before, move, stripped.error(), *step);
  }
  return {};
}

}  // namespace penwick::trash
