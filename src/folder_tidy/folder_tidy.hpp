// Folder tidy: renumbering the chapters of every document below a folder in
// one batch. The interface plans the edits on the revisions it read; here the
// plan is checked against the library and the disk, the old content is
// backed up, and the documents and the root's manifest are written.
//
// All or nothing as far as the disk allows: nothing is written before every
// document has been read, compared with its revision and edited in memory;
// no document changes before its backup batch is complete; a failed write
// puts back the documents already written, or answers `recovery_required`
// when one cannot be put back.
//
// The backup batch is a folder "batch-" + 6 random characters in the root's
// ".novel/renumber-history": "<n>.gz" (the old bytes of the n-th changed
// document, 0 first), "manifest.json" (the manifest as stored, compact) and
// "files.json" ([{"after","before","path","size"}...], compact; "size" is
// the length of the old bytes, absent in batches of earlier versions),
// written last. Once
// the batch is complete and before the first document changes, the pending
// record "pending.json" beside it names the batch; it goes once the documents
// and the manifest are written. A process killed in between leaves the record
// behind, and `settle_interrupted_tidy` puts the folder back from the batch,
// so a tidy is never left half done. A complete batch is never removed: it is
// the writer's own recovery.
//
// Runs while the caller holds the workspace lock.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/workspace.hpp"
#include "model/manifest.hpp"
#include "model/records.hpp"
#include "outline_store/root_context.hpp"
#include "platform/folder_lock.hpp"

namespace penwick::folder_tidy {

namespace fs = std::filesystem;

// An edit with an empty or inverted range, or a text that is empty or holds
// anything but the ASCII digits: a tidy only replaces numbers by numbers.
inline constexpr std::string_view invalid_edits = "INVALID_EDITS";
// A write failed and a document could not be put back: its old content lives
// only in the backup batch.
inline constexpr std::string_view recovery_required = "RECOVERY_REQUIRED";

inline constexpr std::string_view history_folder_name = "renumber-history";  // in the root's ".novel"
inline constexpr std::string_view batch_prefix = "batch-";
inline constexpr std::size_t batch_random_characters = 6;
inline constexpr std::string_view batch_manifest_name = "manifest.json";
inline constexpr std::string_view batch_files_name = "files.json";
// In the history folder while a batch's documents are being written.
inline constexpr std::string_view pending_record_name = "pending.json";

// One document the batch changes.
struct TidyFile {
  fs::path path;  // the root's folder joined with `rel`
  std::string rel;
  std::string old_bytes;
  std::string new_bytes;
  std::string before;  // the revision of `old_bytes`, as the plan named it
  std::string after;   // the revision of `new_bytes`
};

// Applies the plan `chapters` to the documents below `folder` (a folder or a
// root). The plan must name exactly the folder's documents in tree order,
// each with the revision it holds on disk; "CONFLICT" otherwise, also when a
// document or the manifest changes while the batch is made or before its
// write. Holds the root's lock throughout (library/locks.hpp), and settles an
// interrupted tidy of the root first (its errors end the tidy). Other answers:
// "LIBRARY_BUSY", "NOT_FOLDER", "UNKNOWN_ROOT", "READ_ONLY",
// `invalid_edits`, "INVALID_PATH" (the history folder is a link),
// `recovery_required`, and the errors of resolving, listing, reading, editing
// ("BAD_OFFSET"), compressing and writing unchanged. A plan without edits
// succeeds and writes nothing. After an error the documents and the manifest
// hold what they held before (but for `recovery_required`, which keeps the
// pending record so that the next settling puts back what it can), and a
// batch folder stays only when the error came after the batch was complete.
// When the pending record cannot be removed after the writes, the folder is
// put back as it was and the answer is the removal's error: a record left
// behind would undo the tidy at the next start.
[[nodiscard]] std::expected<void, std::string> apply_folder_tidy(library::Workspace& workspace,
                                                                 const model::Item& folder,
                                                                 std::span<const model::Chapter> chapters);

// The writing phase: each file's new bytes in order, each against its
// `before` revision, then, when `manifest_changed`, `manifest` against
// `loaded_revision` (none: the manifest had no file). When a step fails, the
// documents already written are put back from the last to the first, against
// their `after` revisions; the answer is the step's error, or
// `recovery_required` when any of them could not be put back.
[[nodiscard]] std::expected<void, std::string> commit_tidy_batch(std::span<const TidyFile> files, bool manifest_changed,
                                                                 const outline_store::RootContext& root,
                                                                 const model::Manifest& manifest,
                                                                 const std::optional<std::string>& loaded_revision);

// Settles a tidy of the root `root_id` that was killed between its first
// document write and its end. Without a pending record (one look at the disk)
// it does nothing. Otherwise, under the root's lock (not waited for:
// "LIBRARY_BUSY" while another holder keeps it), every document of the named
// batch that still holds its new bytes gets its old bytes back, unpacked from
// its backup straight into the file that replaces it, and its typesetting
// record, when it is the one the tidy moved along, the batch's copy; a
// document at its old revision is right already; one changed since, or gone,
// is left as it is, its old bytes kept in the batch. Then the temporary files
// the killed run left (in the documents' folders, ".novel" and the history
// folder) and the record go; a record that names no batch there is removed
// alone. Every write is atomic and revision-checked. What it reads is
// bounded by its kind, so a record or batch made by anyone cannot exhaust
// memory or time: a backup that unpacks to more than its document's old
// length (256 MiB at most) or to other bytes is given up. Errors: those of
// `library::root_context`; "LIBRARY_BUSY"; "INVALID_PATH" for a link at
// ".novel" or the history folder (the record could be another root's);
// `recovery_required` for a batch whose lists or backups are not what a tidy
// writes; the errors of reading and writing files and the manifest, and the
// text of anything thrown meanwhile (exhausted memory). After an error the
// record stays, for the next try. Runs while the caller holds the workspace
// lock.
[[nodiscard]] std::expected<void, std::string> settle_interrupted_tidy(const library::Workspace& workspace,
                                                                       std::string_view root_id);

// The locks that every operation changing the entries of the roots `ids`
// holds for its whole run (creating, renaming, moving, trashing, restoring,
// splitting, tidying, moving the library): `library::lock_roots`, then, under
// them, `settle_interrupted_tidy` of each root that can be reached. A process
// that loaded its workspace while a tidy was running, and waited for that
// tidy's lock, must not move or replace a chapter of a folder the tidy left
// half renumbered: the settling would then pass over that chapter and leave
// it renumbered among put-back ones. Errors: those of `lock_roots`, then
// those of the settling; the locks are let go and nothing has changed then.
[[nodiscard]] std::expected<std::vector<platform::FolderLock>, std::string> lock_roots_for_change(
    const library::Workspace& workspace, std::initializer_list<std::string_view> ids);

// Removes from the history folder of the root folder `root_folder` (never
// through a link) what tidies killed before their batch was complete left:
// temporary files and the unfinished batches themselves (no "files.json"),
// which no document depends on, since none changes before its batch is
// complete. A batch that a running tidy holds stays. Costs one listing of the
// history folder and one look per batch folder. Nothing is reported.
void remove_unfinished_batches(const fs::path& root_folder);

}  // namespace penwick::folder_tidy
