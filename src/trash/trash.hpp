// Each root's trash: the folder ".novel/trash" where trashed entries lie under
// their trash keys, moving an entry there and back with its order position,
// tags and typesetting records, purging entries for good, the recovery of a
// purge that an earlier run left unfinished, and what the writer is shown of
// the trash (the root's materials and a paged preview of one entry).
//
// Everything here runs while the caller holds the workspace lock. Each
// operation that changes the trash holds its root's lock for its whole run
// (library/locks.hpp: "LIBRARY_BUSY" when it cannot be had), and a purge also
// its record's file lock. Trashing and restoring, which move entries of the
// root, first settle a tidy that a killed process left half done there
// (`folder_tidy::lock_roots_for_change`; its errors end them). Every operation that answers an error after
// changing the disk has put the entry back where it was (see each function),
// and a run killed at any step is recovered by the next (`recover_trash`);
// what the writer is shown is the trash as that recovery will leave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/workspace.hpp"
#include "model/manifest.hpp"
#include "model/records.hpp"
#include "outline_store/root_context.hpp"

namespace penwick::trash {

namespace fs = std::filesystem;

inline constexpr std::string_view invalid_trash_entry = "INVALID_TRASH_ENTRY";
inline constexpr std::string_view missing = "MISSING";
inline constexpr std::string_view trash_changed = "TRASH_CHANGED";
inline constexpr std::string_view invalid_utf8 = "INVALID_UTF8";

// The trash folder's name in the root's ".novel".
inline constexpr std::string_view trash_folder_name = "trash";

// A purge's staging folder in the trash folder is this prefix and 6 random
// characters; it holds the purge record under `purge_record_name`.
inline constexpr std::string_view purge_staging_prefix = ".purge-";
inline constexpr std::size_t purge_staging_random_characters = 6;
inline constexpr std::string_view purge_record_name = ".penwick-purge.json";

// Trash key -> the rel the entry had before it was trashed, ordered by key
// bytes: the purge set, and the manifest's `trash` map.
using TrashMap = std::map<std::string, std::string>;

// ".novel/trash" below `root_folder`. ".novel" and then the trash folder may
// be missing, else each must be a real folder: a file or link there gives
// "INVALID_PATH"; a failed look the I/O error text. Creates nothing.
[[nodiscard]] std::expected<fs::path, std::string> trash_folder_path(const fs::path& root_folder);

// Not empty, not beginning with ".", without "/", ":", "\" and control
// characters (U+0000-U+001F, U+007F-U+009F).
[[nodiscard]] bool is_valid_trash_key(std::string_view key);

// The index of the first name in `order_list` equal to the last segment of
// `rel`, or none.
[[nodiscard]] std::optional<std::size_t> order_position(const std::vector<std::string>& order_list,
                                                        std::string_view rel);

// The purge record's text: one compact JSON object, keys in byte order, no
// line end. Fails (the JSON writer's text) for a key or rel that is not UTF-8.
[[nodiscard]] std::expected<std::string, std::string> write_purge_record(const TrashMap& purge_set);

// A purge record read back: none unless the text is one JSON object of
// strings to strings (white space around it allowed).
[[nodiscard]] std::optional<TrashMap> read_purge_record(std::string_view text);

// Settles the staging folder `staging` key by key, in key order: an entry
// that `reference` still lists with the same rel goes back to `trash_folder`
// under its key, any other staged entry is deleted, a missing one is done.
// Then the record and the staging folder are removed. The first failure stops
// the settling where it is (the record stays, so a later run finishes) and is
// the answer: "NAME_EXISTS" or an I/O error text.
[[nodiscard]] std::expected<void, std::string> settle_purge(const fs::path& staging, const fs::path& trash_folder,
                                                            const TrashMap& purge_set, const TrashMap& reference);

// Settles, against the manifest's `trash` map, every staging folder of the
// root's trash that holds a readable, non-empty record of valid keys which no
// one else holds locked (a purge still running). A staging folder that nobody
// holds and that holds nothing but, at most, a record that is missing or not
// such a record is removed (a purge killed before it staged anything). Other
// staging folders stay untouched. Never writes the manifest. Errors: those of `trash_folder_path`,
// listing, reading or locking the record, `load_manifest` and `settle_purge`.
[[nodiscard]] std::expected<void, std::string> finish_pending_purge(const outline_store::RootContext& root);

// Makes `manifest`'s trash map agree with the trash folder, in memory only:
// a key whose entry is neither in the trash folder nor kept by a purge's
// staging folder (one still running, or one whose settling will put it back)
// is dropped with its metadata (the entry, when a trash or restore killed
// between its steps left it in the tree, holds its own there). While the key
// that a killed run's step record names still has its entry in the trash,
// the copy of its metadata that the run left at the rel the record names is
// dropped where it is unchanged. A document or folder in the trash folder
// under a valid key that the map does not list is listed under its own name
// as its rel. Only documents and folders count as entries, and nothing
// inside a staging folder is ever listed. Answers whether anything changed;
// writes nothing. Errors: those of `trash_folder_path`, listing the trash
// folder and its staging folders, opening, locking or reading a purge
// record, and reading the step record.
[[nodiscard]] std::expected<bool, std::string> settle_trash_map(model::Manifest& manifest,
                                                                const fs::path& root_folder);

// Finishes an unfinished purge (`finish_pending_purge`), removes what killed
// runs left in ".novel" (platform/leftovers.hpp), then settles the manifest's
// trash map (`settle_trash_map`) and saves it only when something changed,
// `trashGeneration` one higher, and removes the step record of a killed
// trash or restore, which has served. The caller holds the root's lock.
// Errors: those of `finish_pending_purge`, `settle_trash_map`,
// `load_manifest` and `save_manifest`, and the I/O error text of that
// removal.
[[nodiscard]] std::expected<void, std::string> recover_trash(const outline_store::RootContext& root);

// `recover_trash` of the root `root_id` when a killed trash or restore left
// its step record there, under the root's lock, which is not waited for
// ("LIBRARY_BUSY": the run may still be going on). For the start of a
// process; while there is no record it costs one look at the disk. Errors:
// those of `root_context`, looking for the record, the lock and
// `recover_trash`, and a failure of memory they meet.
[[nodiscard]] std::expected<void, std::string> settle_interrupted_trash(const library::Workspace& workspace,
                                                                        std::string_view root_id);

// Moves the entry `at` into its root's trash under a free key, taking its
// typesetting records, tags, order lists and place in its parent's order list
// into the key's `trashMetadata`. The root itself: "ROOT_OPERATION"; anything
// but a document or folder (a FIFO, device or socket): "INVALID_PATH". A step
// record naming the key and the entry's rel is written first (its I/O errors
// end the trash with nothing changed) and removed at the end. The manifest
// is saved with the key holding a copy of the metadata before the entry
// moves, and without the entry's own after; when the entry cannot be moved
// or the second save fails, the entry is put back, the manifest is saved
// back as it was and the answer is that error (or the error of putting back:
// the step record then stays for `recover_trash`). Recovers the trash first.
[[nodiscard]] std::expected<void, std::string> move_to_trash(const library::Workspace& workspace,
                                                             const model::Item& at);

// Moves the entry of `key` back to its former rel (parents recreated; a taken
// name or a parent name taken by a file gives the free name "X 2", "X 3",
// ...), with its metadata and order position, and answers where it went. A
// step record naming the key and where the entry goes is written before
// anything changes (its I/O errors end the restore with nothing changed) and
// removed at the end. The manifest is saved with a copy of the key's
// metadata at the new place before the entry moves, and without the key
// after.
// "INVALID_TRASH_ENTRY" for a malformed key, "MISSING" for a key the manifest
// does not list. When a save or the move fails, the entry is back in the
// trash under its key (parent folders made on the way stay), the manifest as
// it was, and the answer is that error (or the error of putting back: the
// step record then stays for `recover_trash`). Recovers the trash first.
[[nodiscard]] std::expected<model::Item, std::string> restore_from_trash(const library::Workspace& workspace,
                                                                         std::string_view root, std::string_view key);

// Deletes the trashed entries of `keys` for good, in two phases: the entries
// move into a new staging folder in the trash folder beside a locked purge
// record, the manifest is saved without them (`trashGeneration` one higher),
// and only then are they deleted. An unfinished purge is finished first.
// `revision` is compared with the manifest file before its trash map is
// settled (`settle_trash_map`), so it is the one the writer's view of the
// trash was read at; the settled map is saved before anything is staged when
// it differs. A key the file lists whose entry is already gone from the trash
// folder is only unlisted. Errors, nothing changed: those of
// `finish_pending_purge`, `load_manifest` and `settle_trash_map`;
// `trash_changed` when the manifest file is missing or its revision is not
// `revision`; `invalid_trash_entry` for a malformed, unlisted or repeated key
// or no key at all. Errors after the settled map was saved: those of
// `save_manifest`; "INVALID_PATH" or I/O error texts for the trash folder,
// the staging folder and the record. A failed move or manifest save moves the
// staged entries back and answers its error (or the error of moving back: the
// staging folder then stays for the next trash operation to finish). After
// the save a failed deletion is the answer; the keys are no longer listed and
// the next trash operation deletes what is left.
[[nodiscard]] std::expected<void, std::string> purge_trash(const outline_store::RootContext& root,
                                                           std::span<const std::string> keys,
                                                           std::string_view revision);

// `purge_trash` in the root `root_id` of the workspace (the errors of
// `root_context` first).
[[nodiscard]] std::expected<void, std::string> purge_trash(const library::Workspace& workspace,
                                                           std::string_view root_id,
                                                           std::span<const std::string> keys,
                                                           std::string_view revision);

// What the `materials` command answers for the root `root_id`: its manifest
// with the revision of the file as read (the one a purge must name), the
// trash map as settling it and an unfinished purge would leave it
// (`settle_trash_map`), without any typesetting records (also none inside
// `trashMetadata`) and without the tags of entries that no longer resolve.
// An unfinished purge is finished first (`finish_pending_purge`), so that the
// entries shown are where a preview finds them; its failure is not the
// answer, since the ideas and tags views read the same answer. The manifest
// is never written, so a manifest that cannot be written is still read: the
// settling is saved by the next operation that changes the trash. Errors:
// those of `root_context`, `load_manifest` and `settle_trash_map`.
[[nodiscard]] std::expected<model::Materials, std::string> load_materials(const library::Workspace& workspace,
                                                                         std::string_view root_id);

// The most a preview page reads from a trashed document.
inline constexpr std::size_t trash_page_bytes = 16384;

// One read-only page of the trashed entry `key`. A folder: the names directly
// inside it, sorted by bytes and joined with "\n", hidden names, links and
// special files left out (`offset` unused). A document: the bytes from
// `offset`, at most `trash_page_bytes`, ending before a character that the
// page's end cuts, with the offset of the next page unless the page reaches
// the file's end. Errors: `invalid_trash_entry` for a malformed key or one the
// manifest does not list; the errors of `load_manifest` and
// `trash_folder_path`; "INVALID_PATH" for a link in the trash or an offset
// past the file's end; `invalid_utf8` for bytes that are not UTF-8 (an offset
// inside a character too); I/O error texts (an entry missing from the trash
// folder too). Reads and writes nothing else; does not finish a pending purge.
[[nodiscard]] std::expected<model::TrashPage, std::string> preview_trash_entry(const outline_store::RootContext& root,
                                                                              std::string_view key,
                                                                              std::uint64_t offset);

}  // namespace penwick::trash
