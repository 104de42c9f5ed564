// The last phase of a folder tidy: writing the documents and the manifest,
// and putting the documents back when a write fails. Every write is atomic
// and re-checks the revision just before its rename, so a document edited in
// the meantime is never overwritten: not by the tidy, not by putting back.
#include "files/files.hpp"
#include "folder_tidy/folder_tidy.hpp"
#include "outline_store/manifest_store.hpp"

namespace penwick::folder_tidy {
namespace {

// Counts in `written` the documents that received their new bytes.
std::expected<void, std::string> write_batch(std::span<const TidyFile> files, std::size_t& written,
                                             bool manifest_changed, const outline_store::RootContext& root,
                                             const model::Manifest& manifest,
                                             const std::optional<std::string>& loaded_revision) {
  for (const TidyFile& file : files) {
    auto replaced = files::write_file_if_unchanged(file.path, file.before, file.new_bytes);
    if (!replaced) return std::unexpected(replaced.error());
    ++written;
  }
  if (!manifest_changed) return {};
  std::optional<std::string_view> expected_revision;
  if (loaded_revision) expected_revision = *loaded_revision;
  // A tidy only follows the documents it rewrites with their records.
  return outline_store::save_manifest(root, manifest, expected_revision, outline_store::RecordChange::moves_or_removes);
}

// Puts back the old bytes of `written`, last first; every one is tried even
// after one fails.
std::unexpected<std::string> put_back(std::span<const TidyFile> written, std::string error) {
  bool all_back = true;
  for (auto file = written.rbegin(); file != written.rend(); ++file) {
    if (!files::write_file_if_unchanged(file->path, file->after, file->old_bytes)) all_back = false;
  }
  return std::unexpected(all_back ? std::move(error) : std::string(recovery_required));
}

}  // namespace

std::expected<void, std::string> commit_tidy_batch(std::span<const TidyFile> files, bool manifest_changed,
                                                   const outline_store::RootContext& root,
                                                   const model::Manifest& manifest,
                                                   const std::optional<std::string>& loaded_revision) {
  std::size_t written = 0;
  auto committed = write_batch(files, written, manifest_changed, root, manifest, loaded_revision);
  if (committed) return {};
  return put_back(files.first(written), std::move(committed.error()));
}

}  // namespace penwick::folder_tidy
