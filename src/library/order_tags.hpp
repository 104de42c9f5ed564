// How a root's rel-keyed manifest maps (`order`, `tags`, `typography`) follow
// the library: tagging an entry, re-keying an entry's subtree when it is
// renamed or moved, carrying it to another root, detaching it for the trash
// and attaching it again, undoing a new document's typesetting record,
// refreshing a manifest, and leaving stale tags out of an answer.
//
// The subtree of an entry at rel R is the key R itself and every key that
// begins with R followed by "/" (bytes compared); "Book 2" is not in the
// subtree of "Book". The rest of a subtree key is what follows R: "" for R
// itself, "/Part 1" for a descendant.
//
// Every operation that loads a manifest saves it against the revision it
// loaded and answers the errors of `load_manifest` and `save_manifest`
// unchanged ("CONFLICT" when the file changed meanwhile, which is then left as
// it is), and each takes the root's lock for its load and save. All run while
// the caller holds the workspace lock.
#pragma once

#include <concepts>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "library/locks.hpp"
#include "library/names.hpp"
#include "library/workspace.hpp"
#include "model/manifest.hpp"
#include "model/records.hpp"
#include "model/typesetting.hpp"
#include "outline_store/manifest_store.hpp"
#include "outline_store/root_context.hpp"

namespace penwick::library {

namespace fs = std::filesystem;

using outline_store::RootContext;

// Order lists and tag lists alike: rel -> list of strings.
using ListMap = std::map<std::string, std::vector<std::string>>;

enum class TagChange { add, remove };

// Whether the entry's path changed (a move into another folder, a new name);
// `in_place` for a move into its own folder or a rename to the same name,
// which only reorders.
enum class Moved { in_place, elsewhere };

// Loads the root's manifest, lets `change` work on it in memory and saves it
// against the revision it was loaded with (none when there was no file),
// whether or not anything changed, within the bound that `records` keeps
// (manifest_store.hpp), all under the root's lock (locks.hpp:
// "LIBRARY_BUSY" when it cannot be had). A `change` that answers an error ends the
// operation with it before anything is written.
template <typename Change>
  requires std::invocable<Change&, model::Manifest&>
[[nodiscard]] std::expected<void, std::string> update_manifest(const RootContext& root,
                                                               outline_store::RecordChange records, Change&& change) {
  auto lock = lock_root(root);
  if (!lock) return std::unexpected(lock.error());
  auto materials = outline_store::load_manifest(root);
  if (!materials) return std::unexpected(materials.error());
  using Result = std::invoke_result_t<Change&, model::Manifest&>;
  if constexpr (std::is_void_v<Result>) {
    std::invoke(change, materials->manifest);
  } else {
    static_assert(std::is_same_v<Result, std::expected<void, std::string>>);
    if (auto changed = std::invoke(change, materials->manifest); !changed) return changed;
  }
  return outline_store::save_manifest(root, materials->manifest, materials->revision, records);
}

// Whether `key` lies in the subtree of `rel`.
[[nodiscard]] bool in_subtree(std::string_view key, std::string_view rel);

// Tags or untags the entry `at` as the writer asked: resolves `at` (the
// errors of `resolve_item`), trims Unicode white space from the tag
// (`invalid_name` when nothing is left, or when the tag is not UTF-8), finds
// the root (the errors of `root_context`) and calls `set_tag`. Nothing is
// touched before these checks pass.
[[nodiscard]] std::expected<void, std::string> tag_entry(const Workspace& workspace, const model::Item& at,
                                                         std::string_view tag, TagChange change);

// Adds `tag` (trimmed, not empty) to the tag list of `rel`, unless the list
// already holds an equal string, or removes every copy of it. The list is
// created when missing, for a removal too, and stays when it becomes empty.
// The manifest is saved even when nothing changed.
[[nodiscard]] std::expected<void, std::string> set_tag(const RootContext& root, std::string_view rel,
                                                       std::string_view tag, TagChange change);

// After the entry at `rel` got its new name or place on disk inside one root,
// as `placement` says: re-keys its subtree's order lists, typesetting records
// and tag lists to the placed rel (only when `elsewhere`), drops its old name
// from its old parent's order list and places it (`place_in_order`).
[[nodiscard]] std::expected<void, std::string> rekey_manifest_entries(const RootContext& root, std::string_view rel,
                                                                      Moved moved, const Placement& placement);

// Copies the subtree of `rel` from the source manifest's order, typography
// and tags maps into `target` under the rel that `placement` gives,
// replacing what is there, and places it (`place_in_order`).
void carry_entries(model::Manifest& target, const model::Manifest& source, std::string_view rel,
                   const Placement& placement);

// After a copy of the entry at `rel` in another root was put in place as
// `placement` says: `carry_entries` into the target root's manifest, which
// is saved. `manifest_full` when the target cannot take them.
[[nodiscard]] std::expected<void, std::string> carry_manifest_entries(const RootContext& target,
                                                                      const model::Manifest& source,
                                                                      std::string_view rel,
                                                                      const Placement& placement);

// Undoes the typesetting record a new document got before its file could not
// be put in place: only a record that is still that one (title line, the
// expected revision, no styles) is replaced by `previous`, or removed when
// there was none. The manifest is saved in any case.
[[nodiscard]] std::expected<void, std::string> revert_typography_entry(const RootContext& root, std::string_view rel,
                                                                       std::string_view expected_revision,
                                                                       std::optional<model::Stored> previous);

// Copies the subtree of `rel` in `source` into `destination`, keyed by
// rest, replacing what `destination` holds under those keys.
void copy_subtree(const ListMap& source, std::string_view rel, ListMap& destination);
void copy_subtree(const model::Typography& source, std::string_view rel, model::Typography& destination);

// Stores every (rest, value) of `detached` in `destination` under `new_rel`
// followed by the rest, replacing what is there.
void attach_subtree(const ListMap& detached, std::string_view new_rel, ListMap& destination);
void attach_subtree(const model::Typography& detached, std::string_view new_rel, model::Typography& destination);

// Removes every tag entry whose `Item` {root_id, rel} does not resolve (for
// any reason). Only for answers: nothing is saved.
void keep_resolvable(model::TagLists& tags, std::string_view root_id, const Workspace& workspace);

}  // namespace penwick::library
