// Steps shared by the trash's implementation files.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "library/names.hpp"
#include "model/manifest.hpp"
#include "platform/file_lock.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "trash/trash.hpp"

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

// A real folder in the trash folder whose name has the purge staging prefix.
[[nodiscard]] bool is_purge_staging(const platform::FolderEntry& entry);

// A purge's staging folder as it was found.
struct FoundPurge {
  enum class State {
    // Its record names a purge set worth settling; the record is kept open
    // and locked in `record`, so nobody else settles it meanwhile.
    pending,
    // A purge still holds its record: its entries are on their way.
    running,
    // No record worth settling (missing, empty, not a purge set, a key that
    // is no trash key, not a regular file): left where it is, and nothing in
    // it is a trash entry.
    abandoned,
  };
  State state = State::abandoned;
  TrashMap purge_set;
  std::optional<platform::LockFile> record;
};

// Looks at the staging folder `staging` without changing anything. Errors:
// the I/O error texts of opening, locking or reading its record.
[[nodiscard]] std::expected<FoundPurge, std::string> inspect_purge_staging(const std::filesystem::path& staging);

}  // namespace penwick::trash
