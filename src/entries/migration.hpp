// Moving the whole library to a folder the writer picks: the library folder
// is copied into a new "文稿箱" there and the workspace then points at the
// copy. The old library stays on disk untouched; the search index and the
// folder-order database are not carried over but written anew beside the new
// library as later operations need them.
//
// Runs while the caller holds the workspace lock, and holds the workspace
// file's lock and the library's root lock for the whole copy; a tidy that a
// killed process left half done in the library is settled before the copy
// (`folder_tidy::lock_roots_for_change`).
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "library/workspace.hpp"
#include "platform/leftovers.hpp"

namespace penwick::entries {

// The library's folder inside the chosen folder.
inline constexpr std::string_view library_folder_name = "文稿箱";
// The staging folder of a migration, in the chosen folder: this prefix and
// random characters, holding the copy under `library_folder_name`.
inline constexpr std::string_view migration_staging_prefix = platform::migration_staging_form.prefix;
inline constexpr std::size_t migration_staging_random_characters = platform::migration_staging_form.random_characters;
// A cleaner removes a staging folder only while it holds this copy alone.
static_assert(platform::migration_staging_form.built_entry == library_folder_name);

// Copies the library into `library_folder_name` in the canonical form of
// `chosen_folder`, makes that the library folder, saves the workspace, sets
// the library's index folder beside it and empties the title cache. When the
// library already is there (as stored), nothing happens.
//
// Errors, nothing changed: those of `lock_workspace_file`, or
// "LIBRARY_BUSY"; the I/O error text when the chosen folder cannot
// be resolved; those of `root_path` for the library; "OVERLAP" when the
// target exists, the chosen folder is the library or lies inside it, or the
// target lies inside a mounted folder or holds one (links resolved on both
// sides, so a library reached through a link can never be copied into
// itself); the errors of copying ("UNSUPPORTED_LINK", "CONFLICT", I/O error
// texts) and of putting the copy in place ("NAME_EXISTS", I/O error texts).
// When the workspace cannot be saved, the answer is the save's error, the
// workspace still points at the old library, and the complete copy stays at
// the target. The staging folder never stays behind.
[[nodiscard]] std::expected<void, std::string> migrate_library(library::Workspace& workspace,
                                                               const std::filesystem::path& chosen_folder);

}  // namespace penwick::entries
