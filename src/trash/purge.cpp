// Purging trashed entries for good.
//
// The purge never deletes an entry that the saved manifest still lists: the
// entries first move into a staging folder whose record names them, the
// manifest is saved without them, and only then does settling delete them.
// A crash anywhere leaves the staging folder with its record, and the next
// trash operation settles it against the manifest (purge_recovery.cpp): back
// into the trash while still listed, deleted once unlisted.
#include "library/locks.hpp"
#include "library/names.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/file_lock.hpp"
#include "platform/folders.hpp"
#include "platform/staging_folder.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {
namespace {

// Each key with the rel the manifest lists for it; a malformed, unlisted or
// repeated key, or no key at all, refuses the whole purge.
std::expected<TrashMap, std::string> build_purge_set(std::span<const std::string> keys, const TrashMap& trash) {
  TrashMap purge_set;
  for (const std::string& key : keys) {
    const auto listed = trash.find(key);
    if (!is_valid_trash_key(key) || listed == trash.end() || !purge_set.emplace(key, listed->second).second) {
      return std::unexpected(std::string(invalid_trash_entry));
    }
  }
  if (purge_set.empty()) return std::unexpected(std::string(invalid_trash_entry));
  return purge_set;
}

// The purge set, built against the trash map as the writer's view showed
// it: settled in memory, and still holding the keys whose entries have
// vanished from the trash folder, which purging only unlists. When settling
// changed the map it is saved before anything is staged, so that a purge
// killed later is settled against a manifest listing every entry it staged;
// `loaded` then holds the saved manifest and its revision.
std::expected<TrashMap, std::string> settled_purge_set(const outline_store::RootContext& root,
                                                       model::Materials& loaded, std::span<const std::string> keys) {
  TrashMap purgeable = loaded.manifest.trash;
  auto changed = settle_trash_map(loaded.manifest, root.root);
  if (!changed) return std::unexpected(changed.error());
  purgeable.insert(loaded.manifest.trash.begin(), loaded.manifest.trash.end());
  auto purge_set = build_purge_set(keys, purgeable);
  if (!purge_set || !*changed) return purge_set;
  ++loaded.manifest.trash_generation;
  if (auto saved = outline_store::save_manifest(root, loaded.manifest, loaded.revision,
                                                outline_store::RecordChange::moves_or_removes);
      !saved) {
    return std::unexpected(saved.error());
  }
  auto reloaded = outline_store::load_manifest(root);
  if (!reloaded) return std::unexpected(reloaded.error());
  loaded = std::move(*reloaded);
  return purge_set;
}

// A staging folder holding the purge record, kept open and locked.
struct StartedPurge {
  fs::path staging;
  platform::LockFile record;
};

// The purge record in a new staging folder, written, synced and locked. A
// failure removes the staging folder again; on success it is kept, since from
// then on only settling may remove it.
std::expected<StartedPurge, std::string> start_purge(const fs::path& trash_folder, const TrashMap& purge_set) {
  auto record_text = write_purge_record(purge_set);
  if (!record_text) return std::unexpected(record_text.error());
  auto staging =
      platform::StagingFolder::create(trash_folder, purge_staging_prefix, purge_staging_random_characters);
  if (!staging) return std::unexpected(staging.error());
  // Declared after the staging folder, so a failure closes the record before
  // the folder holding it is removed.
  auto record = platform::LockFile::create_new(staging->path() / purge_record_name);
  if (!record) return std::unexpected(record.error());
  // Locked before anything is written: a recovery run elsewhere must never
  // settle a record that is still being filled.
  if (auto locked = record->lock_exclusive(platform::LockWait::wait); !locked) {
    return std::unexpected(locked.error());
  }
  if (auto written = record->write(*record_text); !written) return std::unexpected(written.error());
  if (auto synced = record->sync(); !synced) return std::unexpected(synced.error());
  fs::path staging_path = staging->path();
  staging->keep();
  return StartedPurge{std::move(staging_path), std::move(*record)};
}

// Moves the entry of every key into the staging folder and drops the key
// from the manifest in memory. An entry already gone is only unlisted.
std::expected<void, std::string> stage_entries(std::span<const std::string> keys, const fs::path& trash_folder,
                                               const fs::path& staging, model::Manifest& manifest) {
  for (const std::string& key : keys) {
    auto kind = platform::entry_kind_if_present(trash_folder / key, platform::Links::no_follow);
    if (!kind) return std::unexpected(kind.error());
    if (*kind) {
      if (auto moved = library::rename_no_clobber(trash_folder / key, staging / key); !moved) return moved;
    }
    manifest.trash.erase(key);
    manifest.trash_metadata.erase(key);
  }
  return {};
}

// Puts every staged entry back (the manifest still lists them as `listed`)
// and answers `error`, or the error of putting back, which leaves the staging
// folder for the next trash operation.
std::unexpected<std::string> undo_staging(const fs::path& staging, const fs::path& trash_folder,
                                          const TrashMap& purge_set, const TrashMap& listed, std::string error) {
  if (auto settled = settle_purge(staging, trash_folder, purge_set, listed); !settled) {
    return std::unexpected(settled.error());
  }
  return std::unexpected(std::move(error));
}

}  // namespace

std::expected<void, std::string> purge_trash(const outline_store::RootContext& root, std::span<const std::string> keys,
                                             std::string_view revision) {
  auto lock = library::lock_root(root);
  if (!lock) return std::unexpected(lock.error());
  if (auto finished = finish_pending_purge(root); !finished) return finished;
  auto loaded = outline_store::load_manifest(root);
  if (!loaded) return std::unexpected(loaded.error());
  // Compared before the trash map is settled: the writer's view was read
  // from this file as it stands, settled only in memory.
  if (!loaded->revision || *loaded->revision != revision) return std::unexpected(std::string(trash_changed));
  auto purge_set = settled_purge_set(root, *loaded, keys);
  if (!purge_set) return std::unexpected(purge_set.error());
  model::Manifest& manifest = loaded->manifest;

  auto trash_folder = trash_folder_path(root.root);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  if (auto made = platform::create_folders(*trash_folder); !made) return made;
  auto started = start_purge(*trash_folder, *purge_set);
  if (!started) return std::unexpected(started.error());
  // The record stays open, and so locked, until the end of this function,
  // after the settling that removes it.
  const fs::path& staging = started->staging;

  const TrashMap listed_before = manifest.trash;
  if (auto staged = stage_entries(keys, *trash_folder, staging, manifest); !staged) {
    return undo_staging(staging, *trash_folder, *purge_set, listed_before, staged.error());
  }
  ++manifest.trash_generation;
  if (auto saved =
          outline_store::save_manifest(root, manifest, loaded->revision, outline_store::RecordChange::moves_or_removes);
      !saved) {
    return undo_staging(staging, *trash_folder, *purge_set, listed_before, saved.error());
  }
  // The saved manifest no longer lists the purged keys: settling deletes.
  return settle_purge(staging, *trash_folder, *purge_set, manifest.trash);
}

std::expected<void, std::string> purge_trash(const library::Workspace& workspace, std::string_view root_id,
                                             std::span<const std::string> keys, std::string_view revision) {
  auto root = library::root_context(workspace, root_id);
  if (!root) return std::unexpected(root.error());
  return purge_trash(*root, keys, revision);
}

}  // namespace penwick::trash
