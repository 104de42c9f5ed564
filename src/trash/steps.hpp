// Steps shared by the trash's implementation files.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "library/names.hpp"
#include "model/manifest.hpp"
#include "platform/file_system.hpp"

namespace penwick::trash {

// How `unique_name` splits the name of the entry at `path`: a folder keeps
// its whole name as stem. An entry that cannot be looked at counts as a file;
// moving it will report why.
[[nodiscard]] library::EntryType entry_type_of(const std::filesystem::path& path);

// Only documents and folders go into the trash and are shown there: a FIFO,
// device or socket is hidden by the tree, and a link could lead anywhere.
[[nodiscard]] bool is_trash_entry(platform::EntryKind kind);

// Gives an entry leaving the trash under `key` back its typesetting records,
// tags, order lists and place in its parent's order list, now that it stands
// at `parent_rel` under `name`, and drops `key` from the trash map.
void attach_restored_entry(model::Manifest& manifest, const std::string& key, const std::string& parent_rel,
                           const std::string& name);

}  // namespace penwick::trash
