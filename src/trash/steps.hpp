// Steps shared by the trash's implementation files.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "library/names.hpp"
#include "platform/file_system.hpp"

namespace penwick::trash {

// How `unique_name` splits the name of the entry at `path`: a folder keeps
// its whole name as stem. An entry that cannot be looked at counts as a file;
// moving it will report why.
[[nodiscard]] library::EntryType entry_type_of(const std::filesystem::path& path);

// After the manifest save that should have recorded a move failed: moves the
// entry back from `moved_to` to `moved_from` and answers `save_error`, or the
// error of moving back when that fails too.
[[nodiscard]] std::unexpected<std::string> undo_move(const std::filesystem::path& moved_to,
                                                     const std::filesystem::path& moved_from, std::string save_error);

}  // namespace penwick::trash
