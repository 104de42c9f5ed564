// Moving an entry into another root: a verified copy is put in place first,
// and only then does the source leave, into its own root's trash, so that at
// every moment at least one whole copy sits where the writer can find it.
// While both may stand, a record in the source root (pending_move.hpp) lets
// a later run settle a move whose process was killed.
#include "entries/entries.hpp"
#include "entries/locked_pair.hpp"
#include "entries/pending_move.hpp"
#include "library/names.hpp"
#include "library/order_tags.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "platform/random_name.hpp"
#include "platform/staging_folder.hpp"
#include "trash/trash.hpp"

namespace penwick::entries {
namespace {

fs::path copy_path(const platform::StagingFolder& staging) { return staging.path() / move_copy_name; }

// The copy's path is a root folder joined with a rel; both are valid UTF-8
// (the workspace file cannot hold other paths, and rels are checked), so the
// path's bytes are already its text.
std::string copy_retained(const fs::path& copy, std::string_view error) {
  std::string text(move_copy_retained);
  text += ' ';
  text += copy.string();
  text += " \u00B7 ";
  text += error;
  return text;
}

// A staging name that nothing in `folder` has. The roots' locks keep other
// processes of the program out, so it stays free until it is made.
std::string free_staging_name(const fs::path& folder) {
  for (;;) {
    std::string name = platform::random_name(move_staging_prefix, move_staging_random_characters);
    if (!platform::entry_kind(folder / name, platform::Links::no_follow)) return name;
  }
}

}  // namespace

std::expected<model::Item, std::string> move_across_roots(const library::Workspace& workspace, const model::Item& at,
                                                          const model::Item& to, std::string_view new_rel,
                                                          std::optional<std::string_view> before) {
  // Both roots for the whole move: a save in the source root must not land
  // between the copy and the source's trashing, where only the trash would
  // keep it.
  auto places = lock_and_resolve(workspace, at, to);
  if (!places) return std::unexpected(places.error());
  const fs::path& source = places->source;
  const fs::path& destination = places->destination;
  const std::string name = library::rel_name(new_rel);
  const fs::path target = destination / name;

  auto source_root = library::root_context(workspace, at.root);
  if (!source_root) return std::unexpected(source_root.error());
  auto source_materials = outline_store::load_manifest(*source_root);
  if (!source_materials) return std::unexpected(source_materials.error());
  // The target manifest is loaded only to learn, before anything is copied,
  // that it can be read and can take the entry's records.
  auto target_root = library::root_context(workspace, to.root);
  if (!target_root) return std::unexpected(target_root.error());
  const library::Placement placement{destination, to.rel, name, before};
  auto target_materials = outline_store::load_manifest(*target_root);
  if (!target_materials) return std::unexpected(target_materials.error());
  library::carry_entries(target_materials->manifest, source_materials->manifest, at.rel, placement);
  if (auto fits = outline_store::check_manifest_room(*target_root, target_materials->manifest,
                                                     outline_store::RecordChange::adds);
      !fits) {
    return std::unexpected(fits.error());
  }

  // The staging folder's name is drawn first and written into the record,
  // which is written before anything is staged: a settling after a kill
  // finds the staging folder from it, and only a folder of that name beside
  // the copy proves that this move made the copy. The record is removed when
  // the move has ended either way: the answer of a failed move tells the
  // writer about the copy it keeps, so nothing is left to settle then.
  auto moved_files = tree_stamps(source);
  if (!moved_files) return std::unexpected(moved_files.error());
  platform::remove_leftovers(destination, platform::Place::writers_folder);
  const std::string staging_name = free_staging_name(destination);
  auto pending = PendingMove::write(source_root->root, {at, {to.root, std::string(new_rel)},
                                                        std::optional<std::string>(before), staging_name,
                                                        std::move(*moved_files)});
  if (!pending) return std::unexpected(pending.error());

  // Staged beside the target, so that the copy appears whole with one rename.
  auto staging = platform::StagingFolder::create_exactly(destination / staging_name);
  if (!staging) return std::unexpected(staging.error());
  if (auto copied = library::copy_tree(source, copy_path(*staging)); !copied) {
    return std::unexpected(copied.error());
  }
  if (auto placed = library::rename_no_clobber(copy_path(*staging), target); !placed) {
    return std::unexpected(placed.error());
  }

  // From here on the copy stays whatever happens: removing a tree can stop
  // half-way, and when the trash step fails after moving the source, the copy
  // may be the only one outside the trash. The answer names it instead.
  auto carried = library::carry_manifest_entries(*target_root, source_materials->manifest, at.rel, placement);
  if (!carried) return std::unexpected(copy_retained(target, carried.error()));
  if (auto trashed = trash::move_to_trash(workspace, at); !trashed) {
    return std::unexpected(copy_retained(target, trashed.error()));
  }
  return model::Item{to.root, std::string(new_rel)};
}

}  // namespace penwick::entries
