// A trashed entry's metadata in both of its places while the entry moves,
// and what each place gives up once the entry has moved (steps.hpp).
#include <algorithm>

#include "library/names.hpp"
#include "library/order_tags.hpp"
#include "trash/steps.hpp"

namespace penwick::trash {
namespace {

// Erases every key `rel` + rest of `map` whose value is still the one that
// `copy` holds under rest; answers whether any went.
template <typename Value>
bool erase_unchanged(std::map<std::string, Value>& map, const std::string& rel,
                     const std::map<std::string, Value>& copy) {
  bool erased = false;
  for (const auto& [rest, value] : copy) {
    const auto found = map.find(rel + rest);
    if (found == map.end() || found->second != value) continue;
    map.erase(found);
    erased = true;
  }
  return erased;
}

bool nothing_stands_at(const std::filesystem::path& path) {
  auto kind = platform::entry_kind_if_present(path, platform::Links::no_follow);
  // The outer result fails when the lookup fails, and that counts as something standing; only a
  // successful lookup that finds nothing answers true.
  return kind && !kind->has_value();
}

}  // namespace

void list_with_copies(model::Manifest& manifest, const std::string& rel, const std::string& key) {
  model::TrashedMetadata metadata;
  // The live metadata is copied, not moved, so both places hold it until `strip_copies` removes
  // the live side.
  library::copy_subtree(manifest.typography, rel, metadata.typography);
  library::copy_subtree(manifest.tags, rel, metadata.tags);
  library::copy_subtree(manifest.order, rel, metadata.order);
  // The position is taken only when the parent has an order list; without one, `attach_copies`
  // skips reinserting the name.
  if (auto parent_list = manifest.order.find(library::rel_parent(rel)); parent_list != manifest.order.end()) {
    metadata.position = order_position(parent_list->second, rel);
  }
  manifest.trash_metadata.insert_or_assign(key, std::move(metadata));
  manifest.trash.insert_or_assign(key, rel);
  // Every listing bumps `trash_generation`, as every `attach_copies` call does too.
  ++manifest.trash_generation;
}

bool strip_copies(model::Manifest& manifest, const std::string& key, const std::string& rel,
                  const std::filesystem::path& root_folder) {
  const auto copy = manifest.trash_metadata.find(key);
  if (copy == manifest.trash_metadata.end()) return false;
  const model::TrashedMetadata& metadata = copy->second;
  bool stripped = erase_unchanged(manifest.typography, rel, metadata.typography);
  // Each erase sits to the left of ||, so it runs even when `stripped` is already true.
  stripped = erase_unchanged(manifest.tags, rel, metadata.tags) || stripped;
  stripped = erase_unchanged(manifest.order, rel, metadata.order) || stripped;
  // A name that something took since is that entry's place.
  const auto parent_list = manifest.order.find(library::rel_parent(rel));
  // The name leaves the parent's order only when a position was recorded and the path is confirmed
  // empty.
  if (metadata.position && parent_list != manifest.order.end() && nothing_stands_at(root_folder / rel)) {
    stripped = std::erase(parent_list->second, library::rel_name(rel)) > 0 || stripped;
  }
  return stripped;
}

void attach_copies(model::Manifest& manifest, const std::string& key, const std::string& parent_rel,
                   const std::string& name) {
  // Bumped before the lookup, so the generation moves even when no copy exists.
  ++manifest.trash_generation;
  const auto copy = manifest.trash_metadata.find(key);
  if (copy == manifest.trash_metadata.end()) return;
  const model::TrashedMetadata& metadata = copy->second;
  const std::string new_rel = library::join_rel(parent_rel, name);
  library::attach_subtree(metadata.typography, new_rel, manifest.typography);
  library::attach_subtree(metadata.tags, new_rel, manifest.tags);
  library::attach_subtree(metadata.order, new_rel, manifest.order);
  if (metadata.position) {
    // operator[] creates the parent's order list when it has none.
    std::vector<std::string>& siblings = manifest.order[parent_rel];
    std::erase(siblings, name);
    // The name is erased first so that it appears once. The saved position is clamped to the list,
    // so position 5 among 3 siblings inserts at index 3, the end.
    const auto index = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(*metadata.position, siblings.size()));
    siblings.insert(siblings.begin() + index, name);
  }
}

// Removes both the listing and the copy, leaving the live metadata as it stands.
void unlist_key(model::Manifest& manifest, const std::string& key) {
  manifest.trash.erase(key);
  manifest.trash_metadata.erase(key);
}

}  // namespace penwick::trash
