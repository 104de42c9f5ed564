// The step record of a trash or restore, and taking back a run's first save.
#include "files/files.hpp"
#include "library/metadata_folder.hpp"
#include "library/names.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/folders.hpp"
#include "trash/steps.hpp"

namespace penwick::trash {
namespace {

// Far above what a record holds: a key and a rel.
constexpr std::uint64_t most_step_bytes = 64 << 10;

// The record sits directly in the root's own metadata folder under `trash_step_name`; an error
// finding that folder is answered unchanged.
std::expected<fs::path, std::string> trash_step_path(const fs::path& root_folder) {
  auto metadata = library::own_metadata_path(root_folder);
  if (!metadata) return std::unexpected(metadata.error());
  return *metadata / trash_step_name;
}

}  // namespace

// Both fields are plain strings and the record is read and written only as a JSON object.
const json::Record<TrashStep>& description(std::type_identity<TrashStep>) {
  using namespace json;
  static constexpr Field<TrashStep> fields[] = {
      field<&TrashStep::key, String>("key"),
      field<&TrashStep::rel, String>("rel"),
  };
  static constexpr Record<TrashStep> record{.name = "TrashStep", .fields = fields, .forms = Forms::object_only};
  return record;
}

// Serializes the key and rel compactly, makes the metadata folder and its parents, then writes the
// file with `write_new_file`; the returned object holds the path, so its destructor takes the
// record away again unless `keep` is called first.
std::expected<PendingTrashStep, std::string> PendingTrashStep::write(const fs::path& root_folder,
                                                                    const std::string& key, const std::string& rel) {
  auto text = json::write_text<json::RecordOf<TrashStep>>({.key = key, .rel = rel}, json::Style::compact);
  if (!text) return std::unexpected(text.error());
  auto path = trash_step_path(root_folder);
  if (!path) return std::unexpected(path.error());
  if (auto made = platform::create_folders(path->parent_path()); !made) return std::unexpected(made.error());
  if (auto written = files::write_new_file(*path, *text); !written) return std::unexpected(written.error());
  return PendingTrashStep(std::move(*path));
}

PendingTrashStep::~PendingTrashStep() {
  // An empty path means there is nothing to remove; a removal error is dropped because a
  // destructor cannot answer it.
  if (!path_.empty()) (void)platform::remove_file(path_);
}

// Reverses a run: renames the entry from `to` back to `from` when it moved, then saves `before`
// over the manifest. This always answers an error, which is the run's own `error` when the undo
// succeeds. When any undo step fails, that step's error is answered instead and `step.keep()` is
// called, so the record stays on disk for later recovery.
std::unexpected<std::string> undo_run(const outline_store::RootContext& root, const model::Manifest& before,
                                      const std::optional<EntryMove>& moved, std::string error,
                                      PendingTrashStep& step) {
  const auto failed = [&](std::string undo_error) {
    step.keep();
    return std::unexpected(std::move(undo_error));
  };
  if (moved) {
    if (auto back = library::rename_no_clobber(moved->to, moved->from); !back) return failed(back.error());
  }
  // The earlier save changed the revision on disk, so it is loaded again for the save's revision
  // check.
  auto listed = outline_store::load_manifest(root);
  if (!listed) return failed(listed.error());
  if (auto saved =
          outline_store::save_manifest(root, before, listed->revision, outline_store::RecordChange::moves_or_removes);
      !saved) {
    return failed(saved.error());
  }
  return std::unexpected(std::move(error));
}

// Answers none both when the file is absent and when its text does not parse as a `TrashStep`, so
// a damaged record reads like no record; only path and read errors are errors.
std::expected<std::optional<TrashStep>, std::string> read_trash_step(const fs::path& root_folder) {
  auto path = trash_step_path(root_folder);
  if (!path) return std::unexpected(path.error());
  // `most_step_bytes` is 64 KiB, the cap passed to `read_small_file`.
  auto bytes = platform::read_small_file(*path, most_step_bytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return std::optional<TrashStep>();
  auto step = json::read_text<json::RecordOf<TrashStep>>(**bytes);
  if (!step) return std::optional<TrashStep>();
  return std::optional<TrashStep>(std::move(*step));
}

std::expected<void, std::string> remove_trash_step(const fs::path& root_folder) {
  auto path = trash_step_path(root_folder);
  if (!path) return std::unexpected(path.error());
  // A missing file counts as success, so this removal can be repeated.
  auto kind = platform::entry_kind_if_present(*path, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (!*kind) return {};
  return platform::remove_file(*path);
}

}  // namespace penwick::trash
