// The purge record's text, settling a purge's staging folder, and finishing
// a purge that an earlier run left behind.
//
// A purge moves its entries into a staging folder before it saves the
// manifest without them. Settling decides each staged entry by the manifest:
// still listed with the same rel means the save never happened, so the entry
// goes back; otherwise the save went through and the entry is deleted. Either
// way the trash folder ends up agreeing with the manifest.

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "library/names.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/file_lock.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "trash/steps.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {

std::expected<std::string, std::string> write_purge_record(const TrashMap& purge_set) {
  json::JsonWriter writer(json::Style::compact);
  writer.begin_object();
  for (const auto& [key, rel] : purge_set) {
    writer.key(key);
    writer.string(rel);
  }
  writer.end_object();
  return std::move(writer).finish();
}

std::optional<TrashMap> read_purge_record(std::string_view text) {
  auto value = json::parse_json(text);
  if (!value || !value->is(json::Kind::object)) return std::nullopt;
  TrashMap purge_set;
  for (const json::Member& member : value->members()) {
    if (!member.value.is(json::Kind::string)) return std::nullopt;
    purge_set.insert_or_assign(member.key, member.value.string());
  }
  return purge_set;
}

std::expected<void, std::string> settle_purge(const fs::path& staging, const fs::path& trash_folder,
                                              const TrashMap& purge_set, const TrashMap& reference) {
  for (const auto& [key, rel] : purge_set) {
    const fs::path staged = staging / key;
    auto kind = platform::entry_kind_if_present(staged, platform::Links::no_follow);
    if (!kind) return std::unexpected(kind.error());
    if (!*kind) continue;
    const auto listed = reference.find(key);
    if (listed != reference.end() && listed->second == rel) {
      if (auto moved = library::rename_no_clobber(staged, trash_folder / key); !moved) return moved;
    } else {
      if (auto removed = platform::remove_tree(staged); !removed) return removed;
    }
  }
  if (auto removed = platform::remove_file(staging / purge_record_name); !removed) return removed;
  // Anything the record does not name is left where it is.
  return platform::remove_empty_folder(staging);
}

namespace {

bool is_staging_folder(const platform::FolderEntry& entry) {
  return entry.kind == platform::EntryKind::folder && entry.name.starts_with(purge_staging_prefix);
}

// The purge set of a record worth settling; none for one to leave alone.
std::optional<TrashMap> settleable_purge_set(std::string_view record_text) {
  auto purge_set = read_purge_record(record_text);
  if (!purge_set || purge_set->empty()) return std::nullopt;
  for (const auto& [key, rel] : *purge_set) {
    if (!is_valid_trash_key(key)) return std::nullopt;
  }
  return purge_set;
}

// Settles one staging folder, unless its record is missing, unreadable as a
// purge set, or locked by a purge that is still running. A purge killed
// before it staged anything leaves its folder with no record, or with a
// record not yet written: nothing in it is the writer's, so it goes.
std::expected<void, std::string> finish_staging_folder(const outline_store::RootContext& root,
                                                       const fs::path& staging, const fs::path& trash_folder) {
  const fs::path record_path = staging / purge_record_name;
  // Only a regular file can be a record: a FIFO would hang the read under
  // the workspace lock.
  auto record_kind = platform::entry_kind_if_present(record_path, platform::Links::no_follow);
  if (record_kind && !*record_kind) platform::remove_if_abandoned(staging, purge_record_name);
  if (!record_kind || !*record_kind || **record_kind != platform::EntryKind::regular) return {};

  auto opened = platform::LockFile::open_existing(record_path);
  if (!opened) return std::unexpected(opened.error());
  if (!*opened) return {};
  platform::LockFile& record = **opened;
  auto locked = record.lock_exclusive(platform::LockWait::no_wait);
  if (!locked) return std::unexpected(locked.error());
  if (*locked == platform::LockAttempt::held_elsewhere) return {};

  auto text = record.read_all();
  if (!text) return std::unexpected(text.error());
  const std::optional<TrashMap> purge_set = settleable_purge_set(*text);
  if (!purge_set) {
    platform::remove_if_abandoned(staging, purge_record_name);
    return {};
  }

  auto loaded = outline_store::load_manifest(root);
  if (!loaded) return std::unexpected(loaded.error());
  // The record stays open and locked until settling has removed it.
  return settle_purge(staging, trash_folder, *purge_set, loaded->manifest.trash);
}

}  // namespace

std::expected<void, std::string> finish_pending_purge(const outline_store::RootContext& root) {
  auto trash_folder = trash_folder_path(root.root);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  auto trash_kind = platform::entry_kind_if_present(*trash_folder, platform::Links::no_follow);
  if (!trash_kind) return std::unexpected(trash_kind.error());
  if (!*trash_kind) return {};
  auto entries = platform::list_folder(*trash_folder);
  if (!entries) return std::unexpected(entries.error());
  for (const platform::FolderEntry& entry : *entries) {
    if (!is_staging_folder(entry)) continue;
    auto finished = finish_staging_folder(root, *trash_folder / entry.name, *trash_folder);
    if (!finished) return finished;
  }
  return {};
}

}  // namespace penwick::trash
