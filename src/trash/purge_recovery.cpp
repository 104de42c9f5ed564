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
    purge_set.insert_or_assign(std::string(member.key), member.value.string());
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

// Far above any record a purge writes (a key and a rel per entry purged): a
// larger one, which anyone can put into a mounted folder's trash, is no
// purge's record, and is left unread rather than exhausting memory.
constexpr std::uint64_t most_purge_record_bytes = 16 << 20;

// The purge set of a record worth settling; none for one to leave alone.
std::optional<TrashMap> settleable_purge_set(std::string_view record_text) {
  auto purge_set = read_purge_record(record_text);
  if (!purge_set || purge_set->empty()) return std::nullopt;
  for (const auto& [key, rel] : *purge_set) {
    if (!is_valid_trash_key(key)) return std::nullopt;
  }
  return purge_set;
}

// The manifest's trash map, loaded at the first staging folder that needs
// it: settling never writes the manifest, so one load serves them all, and
// finishing costs in proportion to the number of staging folders.
class ListedTrash {
 public:
  explicit ListedTrash(const outline_store::RootContext& root) : root_(root) {}

  std::expected<const TrashMap*, std::string> get() {
    if (!listed_) {
      auto loaded = outline_store::load_manifest(root_);
      if (!loaded) return std::unexpected(loaded.error());
      listed_ = std::move(loaded->manifest.trash);
    }
    return &*listed_;
  }

 private:
  const outline_store::RootContext& root_;
  std::optional<TrashMap> listed_;
};

// Settles one staging folder found pending; one left by a purge killed
// before it staged anything (no record, or a record not yet written) holds
// nothing of the writer's, so it goes.
std::expected<void, std::string> finish_staging_folder(ListedTrash& listed, const fs::path& staging,
                                                       const fs::path& trash_folder) {
  auto found = inspect_purge_staging(staging);
  if (!found) return std::unexpected(found.error());
  switch (found->state) {
    case FoundPurge::State::running: return {};
    case FoundPurge::State::abandoned: platform::remove_if_abandoned(staging, purge_record_name); return {};
    case FoundPurge::State::pending: break;
  }
  auto reference = listed.get();
  if (!reference) return std::unexpected(reference.error());
  // The record stays open and locked until settling has removed it.
  return settle_purge(staging, trash_folder, found->purge_set, **reference);
}

}  // namespace

bool is_purge_staging(const platform::FolderEntry& entry) {
  return entry.kind == platform::EntryKind::folder && entry.name.starts_with(purge_staging_prefix);
}

std::expected<FoundPurge, std::string> inspect_purge_staging(const fs::path& staging) {
  const fs::path record_path = staging / purge_record_name;
  // Only a regular file can be a record: a FIFO would hang the read under
  // the workspace lock.
  auto record_kind = platform::entry_kind_if_present(record_path, platform::Links::no_follow);
  if (!record_kind || !*record_kind || **record_kind != platform::EntryKind::regular) return FoundPurge{};

  auto opened = platform::LockFile::open_existing(record_path);
  if (!opened) return std::unexpected(opened.error());
  if (!*opened) return FoundPurge{};
  platform::LockFile& record = **opened;
  auto locked = record.lock_exclusive(platform::LockWait::no_wait);
  if (!locked) return std::unexpected(locked.error());
  if (*locked == platform::LockAttempt::held_elsewhere) return FoundPurge{.state = FoundPurge::State::running};

  auto text = record.read_all(most_purge_record_bytes);
  if (!text) return std::unexpected(text.error());
  if (!*text) return FoundPurge{};
  std::optional<TrashMap> purge_set = settleable_purge_set(**text);
  if (!purge_set) return FoundPurge{};
  return FoundPurge{
      .state = FoundPurge::State::pending, .purge_set = std::move(*purge_set), .record = std::move(*opened)};
}

std::expected<void, std::string> finish_pending_purge(const outline_store::RootContext& root) {
  auto trash_folder = trash_folder_path(root.root);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  auto trash_kind = platform::entry_kind_if_present(*trash_folder, platform::Links::no_follow);
  if (!trash_kind) return std::unexpected(trash_kind.error());
  if (!*trash_kind) return {};
  auto entries = platform::list_folder(*trash_folder);
  if (!entries) return std::unexpected(entries.error());
  ListedTrash listed(root);
  for (const platform::FolderEntry& entry : *entries) {
    if (!is_purge_staging(entry)) continue;
    auto finished = finish_staging_folder(listed, *trash_folder / entry.name, *trash_folder);
    if (!finished) return finished;
  }
  return {};
}

}  // namespace penwick::trash
