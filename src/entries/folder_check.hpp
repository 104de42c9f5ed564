// Shared by the operations of this module only.
#pragma once

#include <filesystem>

#include "platform/file_system.hpp"

namespace penwick::entries {

// A folder, also when reached through a link; anything that cannot be looked
// at is no folder.
[[nodiscard]] inline bool is_folder(const std::filesystem::path& path) {
  auto kind = platform::entry_kind(path, platform::Links::follow);
  return kind && *kind == platform::EntryKind::folder;
}

}  // namespace penwick::entries
