// The second phase of a folder tidy: the backup batch. It is built in place
// under its final name; until it is complete the staging folder object
// removes it on any failure, so a failed tidy leaves no partial batch (and
// the next tidy removes what a killed one left).
#include <string>
#include <vector>

#include "files/files.hpp"
#include "folder_tidy/gzip.hpp"
#include "folder_tidy/steps.hpp"
#include "json/record.hpp"
#include "library/metadata_folder.hpp"
#include "library/names.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "platform/staging_folder.hpp"

namespace penwick::folder_tidy {
namespace {

void remove_unfinished_batches_in(const fs::path& history) {
  platform::remove_leftovers(history, platform::Place::programs_folder);
  platform::remove_unfinished(history, batch_form, batch_files_name);
}

// Made when missing. What tidies killed before their batch was complete left
// here goes first.
std::expected<fs::path, std::string> prepared_history_folder(const fs::path& root_folder) {
  auto history = history_folder_path(root_folder);
  if (!history) return std::unexpected(history.error());
  if (auto created = platform::create_folders(*history); !created) return std::unexpected(created.error());
  remove_unfinished_batches_in(*history);
  return history;
}

std::expected<void, std::string> write_compressed(const fs::path& path, std::string_view bytes) {
  auto compressed = gzip_bytes(bytes);
  if (!compressed) return std::unexpected(compressed.error());
  return files::write_new_file(path, *compressed);
}

// [{"after":...,"before":...,"path":...,"size":...},...] in batch order.
std::expected<std::string, std::string> files_list_text(std::span<const TidyFile> files) {
  std::vector<BatchEntry> entries;
  entries.reserve(files.size());
  for (const TidyFile& file : files) {
    entries.push_back({.after = file.after, .before = file.before, .path = file.rel, .size = file.old_bytes.size()});
  }
  return json::write_text<BatchEntries>(entries, json::Style::compact);
}

// The manifest as stored now, which must still be the one the plan edited.
std::expected<std::string, std::string> stored_manifest_text(const TidyPlan& plan) {
  auto stored = outline_store::load_manifest(plan.root);
  if (!stored) return std::unexpected(stored.error());
  if (stored->revision != plan.materials.revision) return std::unexpected(std::string(files::conflict));
  return model::write_manifest(stored->manifest, json::Style::compact);
}

}  // namespace

const json::Record<BatchEntry>& description(std::type_identity<BatchEntry>) {
  static constexpr json::Field<BatchEntry> fields[] = {
      json::field<&BatchEntry::after, json::String>("after"),
      json::field<&BatchEntry::before, json::String>("before"),
      json::field<&BatchEntry::path, json::String>("path"),
      json::field<&BatchEntry::size, json::Optional<json::U64>>("size", json::Presence::defaulted,
                                                                 json::Omit::when_empty),
  };
  static constexpr json::Record<BatchEntry> record{.name = "BatchEntry", .fields = fields};
  return record;
}

std::expected<fs::path, std::string> history_folder_path(const fs::path& root_folder) {
  return library::own_metadata_path(root_folder, {history_folder_name});
}

void remove_unfinished_batches(const fs::path& root_folder) {
  if (auto history = history_folder_path(root_folder)) remove_unfinished_batches_in(*history);
}

std::expected<fs::path, std::string> write_backup_batch(const TidyPlan& plan) {
  auto history = prepared_history_folder(plan.root.root);
  if (!history) return std::unexpected(history.error());
  auto batch = platform::StagingFolder::create(*history, batch_prefix, batch_random_characters);
  if (!batch) return std::unexpected(batch.error());

  for (std::size_t n = 0; n < plan.files.size(); ++n) {
    const fs::path path = batch->path() / (std::to_string(n) + ".gz");
    if (auto written = write_compressed(path, plan.files[n].old_bytes); !written) {
      return std::unexpected(written.error());
    }
  }
  auto manifest_text = stored_manifest_text(plan);
  if (!manifest_text) return std::unexpected(manifest_text.error());
  if (auto written = files::write_new_file(batch->path() / batch_manifest_name, *manifest_text); !written) {
    return std::unexpected(written.error());
  }
  auto list_text = files_list_text(plan.files);
  if (!list_text) return std::unexpected(list_text.error());
  if (auto written = files::write_new_file(batch->path() / batch_files_name, *list_text); !written) {
    return std::unexpected(written.error());
  }

  fs::path complete = batch->path();
  batch->keep();
  return complete;
}

}  // namespace penwick::folder_tidy
