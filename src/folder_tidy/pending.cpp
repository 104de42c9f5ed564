// The pending record of a folder tidy, and settling a tidy that a killed
// process left between its first document write and its end.
//
// The record names the batch while the batch's documents are written.
// Settling walks the batch's list: a document that still holds the tidy's new
// bytes gets its old bytes back (the write re-checks that revision, so nothing
// written since is overwritten), one at its old revision is right already,
// and anything else is the writer's own work since and stays. Typesetting
// records follow the same rule. Every step can be repeated, so a settling
// that is killed in its turn is finished by the next.
//
// The record and its batch may come from anyone (a mounted folder is often
// someone else's), so nothing here trusts them: each file is read with a
// bound fitting its kind, only from the root's own ".novel" (no link on the
// way), and a backup is unpacked as a stream straight into the file that
// replaces its document, checked against the "before" revision as it goes.
#include <algorithm>
#include <set>

#include "errors/codes.hpp"
#include "errors/errors.hpp"
#include "files/files.hpp"
#include "folder_tidy/gzip.hpp"
#include "folder_tidy/steps.hpp"
#include "json/record.hpp"
#include "library/metadata_folder.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/file_system.hpp"
#include "platform/folder_lock.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "text/revision.hpp"

namespace penwick::folder_tidy {
namespace {

// What a settling reads at most, far above what a tidy writes: the record
// names one batch, the list has a line per changed document, and a backup
// holds one manuscript (a batch made by an earlier version records no
// length, so this bound is all there is).
constexpr std::uint64_t most_record_bytes = 4 << 10;
constexpr std::uint64_t most_list_bytes = 16 << 20;
constexpr std::uint64_t most_backup_bytes = 256 << 20;

std::unexpected<std::string> not_a_batch() { return std::unexpected(std::string(recovery_required)); }

// What a complete batch holds besides the old bytes.
struct Batch {
  fs::path folder;
  std::vector<BatchEntry> entries;
  model::Manifest manifest;  // as stored when the batch was made
};

// The batch folder the record names; none when it names no batch that is
// there, so that there is nothing to settle.
std::expected<std::optional<fs::path>, std::string> named_batch(const fs::path& history,
                                                                std::string_view record_text) {
  auto record = json::read_text<json::RecordOf<PendingRecord>>(record_text);
  if (!record || !platform::has_form(record->batch, batch_form)) return std::nullopt;
  fs::path batch = history / record->batch;
  auto kind = platform::entry_kind_if_present(batch, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != platform::EntryKind::folder) return std::nullopt;
  return batch;
}

// One file of the batch, within `most_bytes`; a missing one makes no batch.
std::expected<std::string, std::string> read_batch_file(const fs::path& path, std::uint64_t most_bytes) {
  auto bytes = platform::read_small_file(path, most_bytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return not_a_batch();
  return std::move(**bytes);
}

std::expected<Batch, std::string> read_batch(const fs::path& folder) {
  auto list = read_batch_file(folder / batch_files_name, most_list_bytes);
  if (!list) return std::unexpected(list.error());
  auto entries = json::read_text<BatchEntries>(*list);
  if (!entries) return not_a_batch();
  auto manifest_text = read_batch_file(folder / batch_manifest_name, outline_store::most_readable_manifest_bytes);
  if (!manifest_text) return std::unexpected(manifest_text.error());
  auto manifest = model::read_manifest(std::move(*manifest_text));
  if (!manifest) return not_a_batch();
  return Batch{.folder = folder, .entries = std::move(*entries), .manifest = std::move(*manifest)};
}

// Unpacks the `n`-th backup of the batch into `sink`, stopping as soon as it
// holds more than the document's old bytes can; they must be exactly those
// bytes, else the batch is damaged (or not a tidy's at all).
std::expected<void, std::string> unpack_backup(const Batch& batch, std::size_t n, const files::ByteSink& sink) {
  const BatchEntry& entry = batch.entries[n];
  const fs::path backup = batch.folder / (std::to_string(n) + ".gz");
  auto kind = platform::entry_kind(backup, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != platform::EntryKind::regular) return not_a_batch();

  const std::uint64_t most_bytes = std::min(entry.size.value_or(most_backup_bytes), most_backup_bytes);
  text::RevisionHasher hasher;
  std::uint64_t unpacked = 0;
  auto read = gunzip_file(backup, most_bytes, [&](std::string_view piece) {
    hasher.update(piece);
    unpacked += piece.size();
    return sink(piece);
  });
  // A stream that is no tidy's backup is damage; a failed write is not.
  if (!read && read.error().starts_with(gzip_failure_prefix)) return not_a_batch();
  if (!read) return read;
  if ((entry.size && unpacked != *entry.size) || hasher.revision() != entry.before) return not_a_batch();
  return {};
}

// Puts back the old bytes of the batch's `n`-th document at `path` when it
// still holds the tidy's; answers whether it holds its old bytes now.
std::expected<bool, std::string> put_back(const fs::path& path, const Batch& batch, std::size_t n) {
  const BatchEntry& entry = batch.entries[n];
  if (!files::ensure_plain_file(path)) return false;
  auto revision = files::file_revision(path);
  if (!revision) return std::unexpected(revision.error());
  if (*revision == entry.before) return true;
  if (*revision != entry.after) return false;

  auto written = files::write_stream_if_unchanged(
      path, entry.after, [&](const files::ByteSink& sink) { return unpack_backup(batch, n, sink); });
  if (written) return true;
  // Saved by the writer at the last moment: theirs stays.
  if (written.error() == files::conflict) return false;
  return std::unexpected(written.error());
}

// The typesetting records that the tidy moved along go back to the batch's
// copies, for the documents `restored` that hold their old bytes again.
std::expected<void, std::string> restore_typesetting(const outline_store::RootContext& root, const Batch& batch,
                                                     std::span<const BatchEntry* const> restored) {
  if (restored.empty()) return {};
  auto loaded = outline_store::load_manifest(root);
  if (!loaded) return std::unexpected(loaded.error());
  model::Typography& typography = loaded->manifest.typography;
  bool changed = false;
  for (const BatchEntry* entry : restored) {
    const auto moved = typography.find(entry->path);
    if (moved == typography.end() || moved->second.revision != entry->after) continue;
    const auto kept = batch.manifest.typography.find(entry->path);
    if (kept == batch.manifest.typography.end()) {
      typography.erase(moved);
    } else {
      moved->second = kept->second;
    }
    changed = true;
  }
  if (!changed) return {};
  std::optional<std::string_view> expected_revision;
  if (loaded->revision) expected_revision = *loaded->revision;
  return outline_store::save_manifest(root, loaded->manifest, expected_revision,
                                      outline_store::RecordChange::moves_or_removes);
}

std::expected<void, std::string> settle_batch(const library::Workspace& workspace, std::string_view root_id,
                                              const outline_store::RootContext& root, const fs::path& history,
                                              const fs::path& batch_folder) {
  auto batch = read_batch(batch_folder);
  if (!batch) return std::unexpected(batch.error());
  std::vector<const BatchEntry*> restored;
  // Where the killed run may have left temporary files: the root's own
  // folders, and beside the documents it wrote.
  const fs::path own_folders[] = {root.root / library::metadata_folder_name, history};
  std::set<fs::path> touched_folders;
  for (std::size_t n = 0; n < batch->entries.size(); ++n) {
    const BatchEntry& entry = batch->entries[n];
    auto path = library::resolve_item(workspace, {std::string(root_id), entry.path});
    // Gone, or no longer a document of the root: the writer's doing.
    if (!path) continue;
    touched_folders.insert(path->parent_path());
    auto holds_old_bytes = put_back(*path, *batch, n);
    if (!holds_old_bytes) return std::unexpected(holds_old_bytes.error());
    if (*holds_old_bytes) restored.push_back(&entry);
  }
  if (auto restored_typesetting = restore_typesetting(root, *batch, restored); !restored_typesetting) {
    return restored_typesetting;
  }
  for (const fs::path& folder : own_folders) platform::remove_leftovers(folder, platform::Place::programs_folder);
  for (const fs::path& folder : touched_folders) platform::remove_leftovers(folder, platform::Place::writers_folder);
  return remove_pending_record(history);
}

}  // namespace

const json::Record<PendingRecord>& description(std::type_identity<PendingRecord>) {
  static constexpr json::Field<PendingRecord> fields[] = {
      json::field<&PendingRecord::batch, json::String>("batch"),
  };
  static constexpr json::Record<PendingRecord> record{.name = "PendingRecord", .fields = fields};
  return record;
}

std::expected<void, std::string> write_pending_record(const fs::path& batch) {
  const PendingRecord record{.batch = batch.filename().string()};
  return files::write_new_file(batch.parent_path() / pending_record_name,
                               json::write_valid_record(record, json::Style::compact));
}

std::expected<void, std::string> remove_pending_record(const fs::path& history) {
  return platform::remove_file(history / pending_record_name);
}

namespace {

std::expected<void, std::string> settle_found_record(const library::Workspace& workspace, std::string_view root_id,
                                                     const outline_store::RootContext& root) {
  // Only the root's own record: through a link it could be another root's,
  // still being written by the tidy that made it.
  auto history = history_folder_path(root.root);
  if (!history) return std::unexpected(history.error());
  // A tidy still running holds the lock; a start does not wait for it.
  auto lock = platform::FolderLock::take(root.root, platform::LockRank::root, platform::LockWaiting::at_once);
  if (!lock) return std::unexpected(lock.error());
  auto record_text = platform::read_small_file(*history / pending_record_name, most_record_bytes);
  if (!record_text) return std::unexpected(record_text.error());
  if (!*record_text) return {};  // settled by another process meanwhile
  auto batch_folder = named_batch(*history, **record_text);
  if (!batch_folder) return std::unexpected(batch_folder.error());
  if (!*batch_folder) return remove_pending_record(*history);
  return settle_batch(workspace, root_id, root, *history, **batch_folder);
}

}  // namespace

std::expected<void, std::string> settle_interrupted_tidy(const library::Workspace& workspace,
                                                         std::string_view root_id) {
  auto root = library::root_context(workspace, root_id);
  if (!root) return std::unexpected(root.error());
  // The one look that every start pays for each root while no tidy was
  // interrupted.
  const fs::path record = root->root / library::metadata_folder_name / history_folder_name / pending_record_name;
  auto present = platform::entry_kind_if_present(record, platform::Links::no_follow);
  if (!present) return std::unexpected(present.error());
  if (!*present) return {};
  return errors::contain_failures([&] { return settle_found_record(workspace, root_id, *root); });
}

}  // namespace penwick::folder_tidy
