// Settling the moves between roots that a killed process left half done.
//
// A record names the source, the copy's place, the move's staging folder and
// what was copied. Only a staging folder of that name beside the copy shows
// that the move was this program's (a record is a file anyone can write into
// a mounted folder); without it nothing is finished, and both stay as they
// are. With it: when both the source and the copy still hold exactly what
// was moved, the move is finished as it would have ended (the copy gets the
// source's metadata and the source goes to its trash); when either changed
// since, or the copy never reached its place, both stay, as after a failed
// move that retained its copy. Nothing is ever deleted here but the record,
// the move's own staging folder and the temporary files of its own writes.
#include "entries/entries.hpp"
#include "entries/pending_move.hpp"
#include "errors/errors.hpp"
#include "library/locks.hpp"
#include "library/metadata_folder.hpp"
#include "library/names.hpp"
#include "library/order_tags.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "trash/trash.hpp"

namespace penwick::entries {
namespace {

model::Item destination_of(const MoveRecord& record) {
  return {record.target.root, library::rel_parent(record.target.rel)};
}

// Whether the entry `item` stands and holds exactly the moved files. An
// entry that no longer resolves (gone, renamed, now a link) does not.
std::expected<bool, std::string> holds_moved_content(const library::Workspace& workspace, const model::Item& item,
                                                     const TreeStamps& files, Times times) {
  auto path = library::resolve_item(workspace, item);
  if (!path) return false;
  return holds_stamps(*path, files, times);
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

// The move's own staging folder, standing beside the copy's place; none for
// a record that names none (an earlier version's), or whose folder is gone.
std::expected<std::optional<fs::path>, std::string> proven_staging(const library::Workspace& workspace,
                                                                   const MoveRecord& record) {
  if (!record.staging || !platform::has_form(*record.staging, platform::move_staging_form)) return std::nullopt;
  auto destination = library::resolve_item(workspace, destination_of(record));
  if (!destination) return std::nullopt;
  fs::path staging = *destination / *record.staging;
  auto kind = platform::entry_kind_if_present(staging, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != platform::EntryKind::folder) return std::nullopt;
  return staging;
}

// Removes the temporary files that the move's own write of the target
// manifest may have left.
void remove_manifest_leftovers(const library::Workspace& workspace, const MoveRecord& record) {
  auto target_root = library::root_path(workspace, record.target.root);
  if (!target_root) return;
  library::remove_metadata_leftovers(*target_root);
}

// A move this program made, as its staging folder `staging` proves.
std::expected<void, std::string> settle_proven_move(const library::Workspace& workspace, const MoveRecord& record,
                                                    const fs::path& staging) {
  auto unplaced = platform::entry_kind_if_present(staging / move_copy_name, platform::Links::no_follow);
  if (!unplaced) return std::unexpected(unplaced.error());
  if (!*unplaced) {
    auto source_kept = holds_moved_content(workspace, record.source, record.files, Times::compared);
    if (!source_kept) return std::unexpected(source_kept.error());
    // The copy's files are new, and so are their times.
    auto copy_kept = holds_moved_content(workspace, record.target, record.files, Times::ignored);
    if (!copy_kept) return std::unexpected(copy_kept.error());
    // A failed finish keeps the record: the next settling tries again.
    if (*source_kept && *copy_kept) {
      if (auto finished = finish_move(workspace, record); !finished) return finished;
    }
    remove_manifest_leftovers(workspace, record);
  }
  platform::remove_leftover(staging);
  return {};
}

std::expected<void, std::string> settle_with_locks(const library::Workspace& workspace, const MoveRecord& record,
                                                   const fs::path& record_path) {
  auto staging = proven_staging(workspace, record);
  if (!staging) return std::unexpected(staging.error());
  if (*staging) {
    if (auto settled = settle_proven_move(workspace, record, **staging); !settled) return settled;
  }
  remove_move_record(record_path);
  return {};
}

// Whether the record file `path` still holds `bytes`, read again once the
// locks are held: a process that was still moving has removed or settled it
// meanwhile.
std::expected<bool, std::string> unchanged(const fs::path& path, const std::string& bytes) {
  auto again = read_move_record(path);
  if (!again) return std::unexpected(again.error());
  return *again && (*again)->bytes == bytes;
}

// Removes a record that nothing can be done from, under the lock of the root
// it lies in.
std::expected<void, std::string> drop_record(const library::Workspace& workspace, std::string_view root_id,
                                             const fs::path& path, const std::string& bytes) {
  auto lock = library::lock_roots(workspace, {root_id}, platform::LockWaiting::at_once);
  if (!lock) return std::unexpected(lock.error());
  auto same = unchanged(path, bytes);
  if (!same) return std::unexpected(same.error());
  if (*same) remove_move_record(path);
  return {};
}

std::expected<void, std::string> settle_record(const library::Workspace& workspace, std::string_view root_id,
                                               const fs::path& record_path) {
  auto found = read_move_record(record_path);
  if (!found) return std::unexpected(found.error());
  if (!*found) return {};
  const std::string& bytes = (*found)->bytes;
  const std::optional<MoveRecord>& record = (*found)->record;
  // Not a record the program wrote for this root, or no move between two
  // roots: nothing can be done from it.
  if (!record || record->source.root != root_id || record->target.root == root_id) {
    return drop_record(workspace, root_id, record_path, bytes);
  }
  if (auto target = library::root_path(workspace, record->target.root); !target) {
    // One that is only unreachable now is settled once it is back.
    if (target.error() != library::unknown_root) return std::unexpected(target.error());
    auto listed = library::root_in_workspace_file(workspace, record->target.root);
    if (!listed) return std::unexpected(listed.error());
    // Mounted by another process since this one loaded its workspace: that
    // process's move may still be running, and is not this one's to settle.
    if (*listed) return {};
    // Taken out of the library by the writer: the copy left with its folder.
    return drop_record(workspace, root_id, record_path, bytes);
  }

  // Not waited for: a process that holds either root may be this very move,
  // still running, and a load or a move must not stall on it. The record
  // stays for the next time.
  auto locks =
      library::lock_roots(workspace, {record->source.root, record->target.root}, platform::LockWaiting::at_once);
  if (!locks) return std::unexpected(locks.error());
  auto same = unchanged(record_path, bytes);
  if (!same) return std::unexpected(same.error());
  if (!*same) return {};
  return settle_with_locks(workspace, *record, record_path);
}

std::expected<void, std::string> settle_records(const library::Workspace& workspace, std::string_view root_id,
                                                const fs::path& root) {
  // Only the root's own records: through a link at ".novel" they could be
  // another root's, of a move still running there.
  auto folder = library::own_metadata_path(root, {pending_moves_folder_name});
  if (!folder) return std::unexpected(folder.error());
  // A record write killed before its rename leaves its temporary file.
  platform::remove_leftovers(*folder, platform::Place::programs_folder);
  auto entries = platform::list_folder(*folder);
  if (!entries) return std::unexpected(entries.error());
  std::expected<void, std::string> outcome;
  for (const platform::FolderEntry& entry : *entries) {
    if (entry.kind != platform::EntryKind::regular || !is_move_record_name(entry.name)) continue;
    // One record that cannot be settled now does not hold up the others.
    if (auto settled = settle_record(workspace, root_id, *folder / entry.name); !settled && outcome) {
      outcome = settled;
    }
  }
  (void)platform::remove_empty_folder(*folder);
  return outcome;
}

}  // namespace

std::expected<void, std::string> settle_interrupted_moves(const library::Workspace& workspace,
                                                          std::string_view root_id) {
  auto root = library::root_path(workspace, root_id);
  if (!root) return std::unexpected(root.error());
  // The one look that every start pays for each root while no move was
  // interrupted.
  auto kind = platform::entry_kind_if_present(pending_moves_folder(*root), platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != platform::EntryKind::folder) return {};
  return errors::contain_failures([&] { return settle_records(workspace, root_id, *root); });
}

}  // namespace penwick::entries
