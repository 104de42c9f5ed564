// The trash folder's place, the rule for trash keys, an entry's place in an
// order list, and the steps the trash's operations share.
#include <algorithm>

#include "errors/codes.hpp"
#include "library/metadata_folder.hpp"
#include "library/names.hpp"
#include "library/order_tags.hpp"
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

void attach_restored_entry(model::Manifest& manifest, const std::string& key, const std::string& parent_rel,
                           const std::string& name) {
  const std::string new_rel = library::join_rel(parent_rel, name);
  if (auto node = manifest.trash_metadata.extract(key)) {
    const model::TrashedMetadata& metadata = node.mapped();
    library::attach_subtree(metadata.typography, new_rel, manifest.typography);
    library::attach_subtree(metadata.tags, new_rel, manifest.tags);
    library::attach_subtree(metadata.order, new_rel, manifest.order);
    if (metadata.position) {
      std::vector<std::string>& siblings = manifest.order[parent_rel];
      std::erase(siblings, name);
      const auto index = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(*metadata.position, siblings.size()));
      siblings.insert(siblings.begin() + index, name);
    }
  }
  manifest.trash.erase(key);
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
