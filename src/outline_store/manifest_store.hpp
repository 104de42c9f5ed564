// A root's manifest file (".novel/manifest.json") and the folder-order
// database ("project.sqlite" in the root's index folder) that mirrors its
// order lists. Nothing is cached: every operation loads the manifest, changes
// it and saves it against the revision it loaded.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/manifest.hpp"
#include "outline_store/root_context.hpp"

namespace penwick::outline_store {

inline constexpr std::string_view manifest_invalid = "MANIFEST_INVALID";
inline constexpr std::string_view manifest_version = "MANIFEST_VERSION";
// A step would add records to a manifest that is full already, or would
// pass what a manifest may ever hold: nothing was changed.
inline constexpr std::string_view manifest_full = "MANIFEST_FULL";

// What the writer's records of one root may grow to: far above what a
// library writes (10,000 manuscripts, each tagged and ordered, write about
// 1 MB), and what the ideas of years take. A step that adds records stops
// here; the root is then shown as full.
inline constexpr std::uint64_t most_manifest_bytes = 8 << 20;
// What is still read: a full root plus the copy of one entry's records that
// a trash or restore holds in both places while the entry moves, so that
// every step that moves or removes records works in a full root. A larger
// file is refused unread ("File too large (os error 27)"), so that one put
// into a mounted folder costs a start, a search and its root's views neither
// seconds nor hundreds of megabytes.
inline constexpr std::uint64_t most_readable_manifest_bytes = 16 << 20;

// What a save does to the root's records, which decides how large its
// manifest may become.
enum class RecordChange {
  // Adds records: an idea or a longer one, a tag, typesetting, a new
  // entry's record, an entry carried in from another root. Refused when the
  // manifest would pass `most_manifest_bytes` and grow.
  adds,
  // Only moves records inside the root or removes them: a trash, a
  // restore, a rename or move inside the root, a purge, a tidy, settling
  // what a killed run left. Refused only past
  // `most_readable_manifest_bytes`, which a root within
  // `most_manifest_bytes` reaches only when one entry holds nearly all of
  // its records.
  moves_or_removes,
};

// The manifest with the revision of its bytes; the empty manifest without a
// revision when the file does not exist (nothing is created). "INVALID_PATH"
// when the file or ".novel" is a symbolic link; files::not_plain_file when
// the file is a FIFO, device or socket; "MANIFEST_INVALID" for bytes that are
// not a manifest; "MANIFEST_VERSION" for a version other than 1; otherwise
// the I/O error text of the read (a file of more than
// `most_readable_manifest_bytes` too).
[[nodiscard]] std::expected<model::Materials, std::string> load_manifest(const RootContext& root);

// Writes the manifest (pretty JSON and "\n"), creating ".novel" as needed and
// removing what killed runs left there (platform/leftovers.hpp):
// with an expected revision in place of the file provided it still has that
// revision ("CONFLICT" otherwise), without one as a new file that must not
// exist yet. `manifest_full` when the bytes pass the bound that `change`
// keeps (see `RecordChange`). On success the folder-order database is
// rewritten; its failure is dropped. After a failure the file is unchanged.
[[nodiscard]] std::expected<void, std::string> save_manifest(const RootContext& root, const model::Manifest& manifest,
                                                             std::optional<std::string_view> expected_revision,
                                                             RecordChange change);

// Whether `manifest`, saved now in place of the root's manifest, keeps the
// bound that `change` keeps: `manifest_full` otherwise. For a step that
// must know before it changes anything else (a move in from another root
// copies the entry first).
[[nodiscard]] std::expected<void, std::string> check_manifest_room(const RootContext& root,
                                                                   const model::Manifest& manifest,
                                                                   RecordChange change);

// Whether the root's manifest is larger than `most_manifest_bytes`: it is
// read, but no record may be added. False when it cannot be looked at.
[[nodiscard]] bool manifest_is_full(const RootContext& root);

// Loads the manifest and saves it unchanged: writes the default manifest when
// there is no file, and brings the folder-order database in step. Errors:
// those of `load_manifest` and `save_manifest`.
[[nodiscard]] std::expected<void, std::string> touch_manifest(const RootContext& root);

// Rewrites the folder-order table from the manifest's order lists in one
// transaction, unless it holds exactly their rows already; after a failure
// (the SQLite or I/O error text, or those of `database::open_cache`) the
// table keeps its rows.
[[nodiscard]] std::expected<void, std::string> sync_directory_order(const std::filesystem::path& index_folder,
                                                                    const model::Manifest& manifest);

}  // namespace penwick::outline_store
