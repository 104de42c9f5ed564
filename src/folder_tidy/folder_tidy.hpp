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
// "files.json" ([{"after","before","path"}...], compact). The program never
// reads, lists or removes a batch once it is complete: it is the writer's own
// recovery.
//
// Runs while the caller holds the workspace lock.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/workspace.hpp"
#include "model/manifest.hpp"
#include "model/records.hpp"
#include "outline_store/root_context.hpp"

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
// write. Holds the root's lock throughout (library/locks.hpp). Other answers:
// "LIBRARY_BUSY", "NOT_FOLDER", "UNKNOWN_ROOT", "READ_ONLY",
// `invalid_edits`, "INVALID_PATH" (the history folder is a link),
// `recovery_required`, and the errors of resolving, listing, reading, editing
// ("BAD_OFFSET"), compressing and writing unchanged. A plan without edits
// succeeds and writes nothing. After an error the documents and the manifest
// hold what they held before (but for `recovery_required`), and a batch folder
// stays only when the error came after the batch was complete.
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

}  // namespace penwick::folder_tidy
