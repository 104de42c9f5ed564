// The trash folder's place, the rule for trash keys, an entry's place in an
// order list, and the steps the trash's operations share.
#include "errors/codes.hpp"
#include "library/metadata_folder.hpp"
#include "library/names.hpp"
#include "trash/steps.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {

library::EntryType entry_type_of(const fs::path& path) {
  auto kind = platform::entry_kind(path, platform::Links::no_follow);
  return kind && *kind == platform::EntryKind::folder ? library::EntryType::folder : library::EntryType::file;
}

bool is_trash_entry(platform::EntryKind kind) {
  return kind == platform::EntryKind::regular || kind == platform::EntryKind::folder;
}

std::expected<fs::path, std::string> trash_folder_path(const fs::path& root_folder) {
  return library::own_metadata_path(root_folder, {trash_folder_name});
}

bool is_valid_trash_key(std::string_view key) {
  // A key is one rel segment: the rel rules without the "/" that joins them.
  return !key.empty() && !key.contains('/') && library::validate_rel(key).has_value();
}

std::optional<std::size_t> order_position(const std::vector<std::string>& order_list, std::string_view rel) {
  const std::string name = library::rel_name(rel);
  for (std::size_t index = 0; index < order_list.size(); ++index) {
    if (order_list[index] == name) return index;
  }
  return std::nullopt;
}

}  // namespace penwick::trash
