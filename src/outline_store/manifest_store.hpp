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
// Far above any manifest the program writes (a library of 10,000
// manuscripts, each tagged and ordered, writes about 1 MB): a larger file is
// refused unread ("File too large (os error 27)"), so that one put into a
// mounted folder costs a start, a search and its root's views neither seconds
// nor hundreds of megabytes.
inline constexpr std::uint64_t most_manifest_bytes = 8 << 20;

// The manifest with the revision of its bytes; the empty manifest without a
// revision when the file does not exist (nothing is created). "INVALID_PATH"
// when the file or ".novel" is a symbolic link; files::not_plain_file when
// the file is a FIFO, device or socket; "MANIFEST_INVALID" for bytes that are
// not a manifest; "MANIFEST_VERSION" for a version other than 1; otherwise
// the I/O error text of the read (a file of more than `most_manifest_bytes`
// too).
[[nodiscard]] std::expected<model::Materials, std::string> load_manifest(const RootContext& root);

// Writes the manifest (pretty JSON and "\n"), creating ".novel" as needed and
// removing what killed runs left there (platform/leftovers.hpp):
// with an expected revision in place of the file provided it still has that
// revision ("CONFLICT" otherwise), without one as a new file that must not
// exist yet. On success the folder-order database is rewritten; its failure is
// dropped. After a failure the file is unchanged.
[[nodiscard]] std::expected<void, std::string> save_manifest(const RootContext& root, const model::Manifest& manifest,
                                                             std::optional<std::string_view> expected_revision);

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
