// Placing a name in a folder's order list. The list is completed from the disk
// first, so the first placement in a folder turns its default order (folders,
// then documents, by name) into an explicit list.
#include <algorithm>

#include "library/names.hpp"
#include "library/tree.hpp"
#include "platform/folders.hpp"

namespace penwick::library {
namespace {

using platform::EntryKind;

// The folder's listed names in default order; an unreadable folder has none.
std::vector<std::string> default_order(const fs::path& folder) {
  auto entries = platform::list_folder(folder);
  if (!entries) return {};
  std::erase_if(*entries, [](const platform::FolderEntry& entry) { return !filter_listed_entry(entry); });
  std::ranges::sort(*entries, [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
    const bool a_folder = a.kind == EntryKind::folder;
    const bool b_folder = b.kind == EntryKind::folder;
    if (a_folder != b_folder) return a_folder;
    return a.name < b.name;
  });
  std::vector<std::string> names;
  names.reserve(entries->size());
  for (platform::FolderEntry& entry : *entries) names.push_back(std::move(entry.name));
  return names;
}

}  // namespace

std::string placed_rel(const Placement& placement) { return join_rel(placement.folder_rel, placement.name); }

void place_in_order(OrderLists& order, const Placement& placement) {
  std::vector<std::string>& list = order[std::string(placement.folder_rel)];
  for (std::string& listed : default_order(placement.folder)) {
    if (std::ranges::find(list, listed) == list.end()) list.push_back(std::move(listed));
  }
  std::erase(list, placement.name);
  auto position = placement.before ? std::ranges::find(list, *placement.before) : list.end();
  list.insert(position, std::string(placement.name));
}

}  // namespace penwick::library
