// Settling the moves between roots that a killed process left half done.
//
// A record names the source, the copy's place and what was copied. When
// both the source and the copy still hold exactly that, the move is finished
// as it would have ended: the copy gets the source's metadata and the source
// goes to its trash. When either changed since, or the copy never reached its
// place, both stay as they are, as after a failed move that retained its copy.
// Nothing is ever deleted here but the record and the move's own staging
// folder.
#include "entries/entries.hpp"
#include "entries/pending_move.hpp"
#include "library/locks.hpp"
#include "library/names.hpp"
#include "library/order_tags.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "trash/trash.hpp"

namespace penwick::entries {
namespace {

// Whether the entry `item` stands and holds exactly `files`. An entry that no
// longer resolves (gone, renamed, now a link) does not.
std::expected<bool, std::string> holds_moved_content(const library::Workspace& workspace, const model::Item& item,
                                                     const TreeRevisions& files) {
  auto path = library::resolve_item(workspace, item);
  if (!path) return false;
  auto revisions = tree_revisions(*path);
  if (!revisions) return std::unexpected(revisions.error());
  return *revisions == files;
}

model::Item destination_of(const MoveRecord& record) {
  return {record.target.root, library::rel_parent(record.target.rel)};
}

// The steps of a move between roots after its copy was put in place.
std::expected<void, std::string> finish_move(const library::Workspace& workspace, const MoveRecord& record) {
  auto source_root = library::root_context(workspace, record.source.root);
  if (!source_root) return std::unexpected(source_root.error());
  // A kill inside the trash step can leave the source's metadata under a
  // trash key; taken back first, it is carried with the rest.
  if (auto recovered = trash::recover_trash(*source_root); !recovered) return recovered;
  auto source_materials = outline_store::load_manifest(*source_root);
  if (!source_materials) return std::unexpected(source_materials.error());
  auto target_root = library::root_context(workspace, record.target.root);
  if (!target_root) return std::unexpected(target_root.error());
  const model::Item destination = destination_of(record);
  auto destination_path = library::resolve_item(workspace, destination);
  if (!destination_path) return std::unexpected(destination_path.error());

  const std::string name = library::rel_name(record.target.rel);
  auto carried = library::carry_manifest_entries(*target_root, source_materials->manifest, record.source.rel,
                                                 {*destination_path, destination.rel, name, record.before});
  if (!carried) return carried;
  return trash::move_to_trash(workspace, record.source);
}

// Removes what a move killed before its copy's rename left beside the
// target: its staging folder with the unplaced copy.
void remove_staging_leftovers(const library::Workspace& workspace, const MoveRecord& record) {
  if (auto destination = library::resolve_item(workspace, destination_of(record))) {
    platform::remove_leftovers(*destination);
  }
}

std::expected<void, std::string> settle_with_locks(const library::Workspace& workspace, const MoveRecord& record,
                                                   const fs::path& record_path) {
  auto source_kept = holds_moved_content(workspace, record.source, record.files);
  if (!source_kept) return std::unexpected(source_kept.error());
  auto copy_kept = holds_moved_content(workspace, record.target, record.files);
  if (!copy_kept) return std::unexpected(copy_kept.error());
  // A failed finish keeps the record: the next settling tries again.
  if (*source_kept && *copy_kept) {
    if (auto finished = finish_move(workspace, record); !finished) return finished;
  }
  remove_staging_leftovers(workspace, record);
  remove_move_record(record_path);
  return {};
}

std::expected<void, std::string> settle_record(const library::Workspace& workspace, std::string_view root_id,
                                               const fs::path& record_path) {
  auto record = read_move_record(record_path);
  if (!record) return std::unexpected(record.error());
  // Not a record the program wrote for this root: nothing can be done from it.
  if (!*record || (*record)->source.root != root_id) {
    remove_move_record(record_path);
    return {};
  }
  const MoveRecord& move = **record;
  if (auto target = library::root_path(workspace, move.target.root); !target) {
    // A target root no longer mounted took the copy out of the library;
    // one that is only unreachable now is settled once it is back.
    if (target.error() != library::unknown_root) return std::unexpected(target.error());
    remove_move_record(record_path);
    return {};
  }

  // Not waited for: a process that holds either root may be this very move,
  // still running, and a load or a move must not stall on it. The record
  // stays for the next time.
  auto locks = library::lock_roots(workspace, {move.source.root, move.target.root}, platform::LockWaiting::at_once);
  if (!locks) return std::unexpected(locks.error());
  // Read before the locks were held: a process that was still moving has
  // removed or settled it meanwhile.
  auto again = read_move_record(record_path);
  if (!again) return std::unexpected(again.error());
  if (*again != *record) return {};
  return settle_with_locks(workspace, move, record_path);
}

}  // namespace

std::expected<void, std::string> settle_interrupted_moves(const library::Workspace& workspace,
                                                          std::string_view root_id) {
  auto root = library::root_path(workspace, root_id);
  if (!root) return std::unexpected(root.error());
  const fs::path folder = pending_moves_folder(*root);
  auto kind = platform::entry_kind_if_present(folder, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != platform::EntryKind::folder) return {};

  // A record write killed before its rename leaves its temporary file.
  platform::remove_leftovers(folder);
  auto entries = platform::list_folder(folder);
  if (!entries) return std::unexpected(entries.error());
  std::expected<void, std::string> outcome;
  for (const platform::FolderEntry& entry : *entries) {
    if (entry.kind != platform::EntryKind::regular || !is_move_record_name(entry.name)) continue;
    // One record that cannot be settled now does not hold up the others.
    if (auto settled = settle_record(workspace, root_id, folder / entry.name); !settled && outcome) outcome = settled;
  }
  (void)platform::remove_empty_folder(folder);
  return outcome;
}

}  // namespace penwick::entries
