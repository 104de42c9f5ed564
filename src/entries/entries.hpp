// What a root holds changes here: a new empty document, a new folder or a
// document with given text, an entry renamed, moved to another folder or
// reordered inside its root, and an entry moved into another root. Each
// keeps the root's manifest in step with the disk: a new document gets its
// typesetting record, and the order lists, typesetting records and tags of a
// moved entry follow it to its new rel.
//
// Nothing on disk is ever replaced: a new entry takes a free name, and every
// rename refuses a taken one ("NAME_EXISTS"). Everything here runs while the
// caller holds the workspace lock, and each operation holds the locks of the
// roots it works in for its whole run (library/locks.hpp: "LIBRARY_BUSY" when
// they cannot be had), taken by `folder_tidy::lock_roots_for_change`, which
// first settles a tidy that a killed process left half done in those roots
// (its errors end the operation, nothing changed). What each operation leaves behind after a failure is
// said beside it. The leftovers of a killed run (".penwick-tmp-" files,
// ".penwick-move-" folders) are hidden names that the library tree never
// shows; an operation that creates an entry in a folder first removes those
// that nobody holds there. A move between roots killed after its copy was
// put in place is settled by `settle_interrupted_moves`.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "library/workspace.hpp"
#include "platform/leftovers.hpp"
#include "model/records.hpp"

namespace penwick::entries {

namespace fs = std::filesystem;

inline constexpr std::string_view invalid_move = "INVALID_MOVE";
// Followed by a blank, the path of the copy left in the target root, " · "
// and the error of the step that failed.
inline constexpr std::string_view move_copy_retained = "MOVE_COPY_RETAINED";

// The staging folder of a move between roots, in the destination folder: this
// prefix and random characters, holding the copy under `move_copy_name`.
inline constexpr std::string_view move_staging_prefix = platform::move_staging_form.prefix;
inline constexpr std::size_t move_staging_random_characters = platform::move_staging_form.random_characters;
inline constexpr std::string_view move_copy_name = platform::move_staging_form.built_entry;

// The name a new document starts with.
inline constexpr std::string_view untitled_document_en = "Untitled.md";
inline constexpr std::string_view untitled_document_zh = "无标题文稿.md";

// An empty document in the folder `dir` under the free form of `name`
// (trimmed; "stem 2.ext", "stem 3.ext", ... when taken), with a typesetting
// record {revision of empty content, no styles, title line} in the manifest.
// It stays out of its folder's order list. Errors: those of `resolve_item`;
// `not_folder`; those of `validate_name`; the I/O error text of the temporary
// file; the manifest's errors (no file created then); when the file cannot be
// put in place, the I/O error text after the record was taken back, or the
// error of taking it back. No temporary file remains after a failure.
[[nodiscard]] std::expected<model::Item, std::string> create_document(const library::Workspace& workspace,
                                                                      const model::Item& dir, std::string_view name);

// A folder (no `text`) or a document holding exactly `text` in the folder
// `dir`, under the free form of `name` (a taken folder name gets its number
// behind the whole name). The manifest is not touched. Errors: those of
// `resolve_item`; `not_folder`; those of `validate_name`; those of
// `write_new_file`, or the I/O error text of creating the folder.
[[nodiscard]] std::expected<model::Item, std::string> create_entry(const library::Workspace& workspace,
                                                                   const model::Item& dir, std::string_view name,
                                                                   std::optional<std::string_view> text);

// Moves the entry `at` into the folder `to` under `name` (default: its own
// name), placed in front of the sibling `before` in the folder's order, or
// last. In its own folder under its own name only the order changes. Answers
// {root of `to`, new rel}. Errors, nothing changed: "ROOT_OPERATION" for a
// root; those of `resolve_item`; `invalid_move` when `to` is not a folder or
// lies inside the moved entry; those of `validate_name`; "NAME_EXISTS" or the
// I/O error text of the rename. When the manifest cannot be brought in step,
// the entry is moved back and the answer is the manifest's error (or the
// error of moving back, the entry then staying at its new path with the
// manifest unchanged). Into another root: see `move_across_roots`.
[[nodiscard]] std::expected<model::Item, std::string> move_entry(const library::Workspace& workspace,
                                                                 const model::Item& at, const model::Item& to,
                                                                 std::optional<std::string_view> name,
                                                                 std::optional<std::string_view> before);

// The rest of `move_entry` when `to` lies in another root: the entry is
// copied into a staging folder beside its target, renamed into place, its
// manifest entries carried to `new_rel` in the target root, and the source
// moved to its own root's trash. Before anything is staged a record of the
// move, naming its staging folder, is written in the source root's ".novel",
// and removed when the move ends. Until the copy is in place nothing changes ("UNSUPPORTED_LINK",
// "CONFLICT", "NAME_EXISTS", the manifest errors, "INVALID_PATH" or I/O error
// texts of the record), and the staging folder is removed. When carrying
// the manifest entries or trashing the source fails, the copy stays in the
// target root (with its manifest entries once they were carried), the source
// stays in its place, and the answer is `move_copy_retained`, the copy's path
// and the failed step's error.
[[nodiscard]] std::expected<model::Item, std::string> move_across_roots(const library::Workspace& workspace,
                                                                        const model::Item& at, const model::Item& to,
                                                                        std::string_view new_rel,
                                                                        std::optional<std::string_view> before);

// Settles every move between roots whose process was killed while its record
// lay in the root `root_id` (the move's source), under the locks of both
// roots. Only a move whose staging folder, named in the record, stands
// beside the copy's place is this program's; from any other record (one that
// anyone could have put into a mounted folder, or one of an earlier version)
// nothing is finished and both the source and what stands at the copy's
// place stay. For a move so proven: when the source and the copy both still
// hold exactly what was moved, the move is finished (metadata carried to the
// copy, the source sent to its trash); otherwise both stay where they are.
// Either way the record goes, with the move's own staging folder. A record
// whose target root this process does not know is left alone while the
// workspace file on disk names that root (another process mounted it and may
// still be moving), and only goes, the source kept, once the file no longer
// does (the writer took that folder out). One that cannot be settled now (an
// unreachable root, a root lock that another process holds, which is not
// waited for, a failed step) stays for the next call, and the first such
// error is the answer once every record was tried. Records and whatever they
// name are read within bounds (a record of 16 MiB, documents to hash of
// 1 GiB), only from the root's own ".novel" ("INVALID_PATH" for a link at
// it or below it), and anything thrown meanwhile becomes an error. Never
// deletes an entry. Without any record this costs one look at one path.
// Errors of `root_path` first.
[[nodiscard]] std::expected<void, std::string> settle_interrupted_moves(const library::Workspace& workspace,
                                                                        std::string_view root_id);

// A document holding `text` in the folder `dir`, named by `safe_file_stem` of
// `title` and ".md": `create_entry` of that document.
[[nodiscard]] std::expected<model::Item, std::string> create_draft(const library::Workspace& workspace,
                                                                   const model::Item& dir, std::string_view title,
                                                                   std::string_view text);

// `move_entry` of `at` within its own folder under the new `name`; a document
// whose new name lacks a document extension gets ".md". Resolves `at` first.
[[nodiscard]] std::expected<model::Item, std::string> rename_entry(const library::Workspace& workspace,
                                                                   const model::Item& at, std::string_view name);

}  // namespace penwick::entries
