// The trash folder's place, the rule for trash keys, an entry's place in an
// order list, and the steps the trash's operations share.
#include "errors/codes.hpp"
#include "library/names.hpp"
#include "trash/steps.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {

library::EntryType entry_type_of(const fs::path& path) {
  auto kind = platform::entry_kind(path, platform::Links::no_follow);
  return kind && *kind == platform::EntryKind::folder ? library::EntryType::folder : library::EntryType::file;
}

std::unexpected<std::string> undo_move(const fs::path& moved_to, const fs::path& moved_from, std::string save_error) {
  if (auto moved_back = library::rename_no_clobber(moved_to, moved_from); !moved_back) {
    return std::unexpected(moved_back.error());
  }
  return std::unexpected(std::move(save_error));
}

std::expected<fs::path, std::string> trash_folder_path(const fs::path& root_folder) {
  const fs::path metadata_folder = root_folder / ".novel";
  const fs::path trash_folder = metadata_folder / "trash";
  for (const fs::path& path : {metadata_folder, trash_folder}) {
    auto kind = platform::entry_kind_if_present(path, platform::Links::no_follow);
    if (!kind) return std::unexpected(kind.error());
    if (*kind && **kind != platform::EntryKind::folder) return std::unexpected(std::string(errors::invalid_path));
  }
  return trash_folder;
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
