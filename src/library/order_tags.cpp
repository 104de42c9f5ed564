// Order lists, tag lists and typesetting records following the library.
#include "library/order_tags.hpp"

#include <algorithm>
#include <utility>

#include "library/names.hpp"
#include "library/resolvable.hpp"
#include "text/utf8.hpp"

namespace penwick::library {
namespace {

// Calls `visit(rest, value)` for every key of the subtree of `rel`. Every
// such key begins with `rel`, so the walk starts there and ends at the first
// key that does not; keys such as "Book 2" or "Book.md" sort inside that
// range and are skipped.
template <typename Map, typename Visit>
void for_each_in_subtree(Map& map, std::string_view rel, Visit visit) {
  // Keys beginning with `rel` sort together from `lower_bound(rel)`, so the walk ends at the first
  // key that does not begin with it.
  for (auto it = map.lower_bound(std::string(rel)); it != map.end() && std::string_view(it->first).starts_with(rel);
       ++it) {
    // The rest keeps its leading "/", so that `new_rel` + rest rebuilds a rel. For example,
    // "Book/Part 1" under a new rel "Drafts/Book" becomes "Drafts/Book/Part 1".
    if (in_subtree(it->first, rel)) visit(std::string_view(it->first).substr(rel.size()), it->second);
  }
}

template <typename Value>
void detach_from(std::map<std::string, Value>& source, std::string_view rel,
                 std::map<std::string, Value>& destination) {
  // Values are moved out during the walk. Their emptied source entries are then erased with the
  // same `in_subtree` test.
  for_each_in_subtree(source, rel, [&](std::string_view rest, Value& value) {
    destination.insert_or_assign(std::string(rest), std::move(value));
  });
  std::erase_if(source, [rel](const auto& entry) { return in_subtree(entry.first, rel); });
}

template <typename Value>
void attach_to(const std::map<std::string, Value>& detached, std::string_view new_rel,
               std::map<std::string, Value>& destination) {
  // `insert_or_assign` replaces what the destination already holds under a key. For example, an
  // old "Drafts/Book" list is overwritten.
  for (const auto& [rest, value] : detached) destination.insert_or_assign(std::string(new_rel) + rest, value);
}

// Every key of the subtree moves to `new_rel` with its rest. All keys leave
// before any arrives, so no re-keyed value can be taken for an old one.
template <typename Value>
void rekey_subtree(std::map<std::string, Value>& map, std::string_view rel, std::string_view new_rel) {
  std::map<std::string, Value> detached;
  detach_from(map, rel, detached);
  attach_to(detached, new_rel, map);
}

template <typename Value>
void copy_under(const std::map<std::string, Value>& source, std::string_view rel, std::string_view new_rel,
                std::map<std::string, Value>& destination) {
  // The source stays untouched. With `new_rel` "" (`copy_subtree`), the copy is keyed by rest, the
  // shape `attach_subtree` takes back.
  for_each_in_subtree(source, rel, [&](std::string_view rest, const Value& value) {
    destination.insert_or_assign(std::string(new_rel) + std::string(rest), value);
  });
}

}  // namespace

bool in_subtree(std::string_view key, std::string_view rel) {
  // For rel "", only the key "" and keys beginning with "/" qualify, and `validate_rel` allows
  // neither a leading "/" nor any other form.
  return key.starts_with(rel) && (key.size() == rel.size() || key[rel.size()] == '/');
}

void copy_subtree(const ListMap& source, std::string_view rel, ListMap& destination) {
  copy_under(source, rel, "", destination);
}

void copy_subtree(const model::Typography& source, std::string_view rel, model::Typography& destination) {
  copy_under(source, rel, "", destination);
}

void attach_subtree(const ListMap& detached, std::string_view new_rel, ListMap& destination) {
  attach_to(detached, new_rel, destination);
}

void attach_subtree(const model::Typography& detached, std::string_view new_rel, model::Typography& destination) {
  attach_to(detached, new_rel, destination);
}

std::expected<void, std::string> set_tag(const RootContext& root, std::string_view rel, std::string_view tag,
                                         TagChange change) {
  return update_manifest(root, outline_store::RecordChange::adds, [&](model::Manifest& manifest) {
    // Tags are compared as exact bytes, so "Draft" and "draft" are two tags.
    std::vector<std::string>& list = manifest.tags[std::string(rel)];
    if (change == TagChange::remove) {
      // Every equal copy goes, including duplicates that other writers added.
      std::erase(list, tag);
    } else if (std::ranges::find(list, tag) == list.end()) {
      list.emplace_back(tag);
    }
  });
}

std::expected<void, std::string> rekey_manifest_entries(const RootContext& root, std::string_view rel, Moved moved,
                                                        const Placement& placement) {
  const std::string new_rel = placed_rel(placement);
  return update_manifest(root, outline_store::RecordChange::moves_or_removes, [&](model::Manifest& manifest) {
    // `in_place` keeps every key, since the rel is unchanged; only the entry's position in its
    // parent's list changes below.
    if (moved == Moved::elsewhere) rekey_subtree(manifest.order, rel, new_rel);
    // The list is found by the old rel's parent. For a move within the same folder, this is the
    // list that `place_in_order` then fills again at the new spot.
    if (auto parent = manifest.order.find(rel_parent(rel)); parent != manifest.order.end()) {
      std::erase(parent->second, rel_name(rel));
    }
    if (moved == Moved::elsewhere) {
      rekey_subtree(manifest.typography, rel, new_rel);
      rekey_subtree(manifest.tags, rel, new_rel);
    }
    // `place_in_order` completes the list from `placement.folder` on disk, which already holds the
    // entry under its new name.
    place_in_order(manifest.order, placement);
  });
}

void carry_entries(model::Manifest& target, const model::Manifest& source, std::string_view rel,
                   const Placement& placement) {
  const std::string new_rel = placed_rel(placement);
  // For example, "Book" placed as "Imports/Book" brings the tags of "Book/Ch 1" to
  // "Imports/Book/Ch 1". Other target keys stay.
  copy_under(source.order, rel, new_rel, target.order);
  copy_under(source.typography, rel, new_rel, target.typography);
  copy_under(source.tags, rel, new_rel, target.tags);
  place_in_order(target.order, placement);
}

std::expected<void, std::string> carry_manifest_entries(const RootContext& target, const model::Manifest& source,
                                                        std::string_view rel, const Placement& placement) {
  return update_manifest(target, outline_store::RecordChange::adds,
                         [&](model::Manifest& manifest) { carry_entries(manifest, source, rel, placement); });
}

std::expected<void, std::string> revert_typography_entry(const RootContext& root, std::string_view rel,
                                                         std::string_view expected_revision,
                                                         std::optional<model::Stored> previous) {
  return update_manifest(root, outline_store::RecordChange::moves_or_removes, [&](model::Manifest& manifest) {
    auto record = manifest.typography.find(std::string(rel));
    // A missing record leaves nothing to undo, but `update_manifest` still saves.
    if (record == manifest.typography.end()) return;
    const model::Stored& stored = record->second;
    // Anything else was written by someone after the new document's record:
    // that is theirs to keep.
    if (!stored.title_line || stored.revision != expected_revision || !stored.styles.empty()) return;
    if (previous) {
      // `previous` is the function's own copy, so moving out of it affects no caller.
      record->second = std::move(*previous);
    } else {
      manifest.typography.erase(record);
    }
  });
}

void keep_resolvable(model::TagLists& tags, std::string_view root_id, const Workspace& workspace) {
  const auto resolver = RootResolver::of(workspace, root_id);
  // An unresolvable root drops every tag, because none of its items could resolve.
  if (!resolver) {
    tags.clear();
    return;
  }
  ResolvableRels rels(*resolver);
  std::erase_if(tags, [&](const auto& entry) { return !rels.resolves(entry.first); });
}

std::expected<void, std::string> tag_entry(const Workspace& workspace, const model::Item& at, std::string_view tag,
                                           TagChange change) {
  // The item is resolved before the tag is looked at, so an unreachable entry answers its resolve
  // error even for a blank tag.
  if (auto resolved = resolve_item(workspace, at); !resolved) return std::unexpected(resolved.error());
  // Trimming walks code points, so it needs UTF-8; bytes that are not could
  // never be written into the manifest anyway.
  if (text::validate_utf8(tag)) return std::unexpected(std::string(invalid_name));
  const std::string_view trimmed = text::trim_white_space(tag);
  // A tag of only white space, such as " \t", trims to nothing.
  if (trimmed.empty()) return std::unexpected(std::string(invalid_name));
  auto root = root_context(workspace, at.root);
  if (!root) return std::unexpected(root.error());
  // `trimmed` views the caller's `tag`, which outlives this call.
  return set_tag(*root, at.rel, trimmed, change);
}

}  // namespace penwick::library
