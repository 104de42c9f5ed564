// The second phase of a folder tidy: the backup batch. It is built in place
// under its final name; until it is complete the staging folder object
// removes it on any failure, so a failed tidy leaves no partial batch.
#include <string>

#include "errors/codes.hpp"
#include "files/files.hpp"
#include "folder_tidy/gzip.hpp"
#include "folder_tidy/steps.hpp"
#include "json/writer.hpp"
#include "library/names.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/folders.hpp"
#include "platform/staging_folder.hpp"

namespace penwick::folder_tidy {
namespace {

// ".novel/renumber-history" below the root, made when missing. A link there
// would let the backups land outside the root.
std::expected<fs::path, std::string> history_folder(const fs::path& root_folder) {
  const fs::path history = root_folder / ".novel" / history_folder_name;
  auto kind = platform::entry_kind_if_present(history, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (*kind == platform::EntryKind::link) return std::unexpected(std::string(errors::invalid_path));
  if (auto created = platform::create_folders(history); !created) return std::unexpected(created.error());
  return history;
}

std::expected<void, std::string> write_compressed(const fs::path& path, std::string_view bytes) {
  auto compressed = gzip_bytes(bytes);
  if (!compressed) return std::unexpected(compressed.error());
  return files::write_new_file(path, *compressed);
}

// [{"after":...,"before":...,"path":...},...] in batch order.
std::expected<std::string, std::string> files_list_text(std::span<const TidyFile> files) {
  json::JsonWriter writer(json::Style::compact);
  writer.begin_array();
  for (const TidyFile& file : files) {
    writer.begin_object();
    writer.key("after");
    writer.string(file.after);
    writer.key("before");
    writer.string(file.before);
    writer.key("path");
    writer.string(file.rel);
    writer.end_object();
  }
  writer.end_array();
  return std::move(writer).finish();
}

// The manifest as stored now, which must still be the one the plan edited.
std::expected<std::string, std::string> stored_manifest_text(const TidyPlan& plan) {
  auto stored = outline_store::load_manifest(plan.root);
  if (!stored) return std::unexpected(stored.error());
  if (stored->revision != plan.materials.revision) return std::unexpected(std::string(files::conflict));
  return model::write_manifest(stored->manifest, json::Style::compact);
}

}  // namespace

std::expected<fs::path, std::string> write_backup_batch(const TidyPlan& plan) {
  auto history = history_folder(plan.root.root);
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
