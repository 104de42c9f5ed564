// Creating documents and folders in a root's folder.
#include "entries/entries.hpp"
#include "entries/folder_check.hpp"
#include "files/files.hpp"
#include "folder_tidy/folder_tidy.hpp"
#include "library/names.hpp"
#include "library/order_tags.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "text/revision.hpp"

namespace penwick::entries {
namespace {

// The result of the shared create checks: a path that was found to be a folder, and a validated
// name that was not taken in it at the time of the check.
struct NewEntryPlace {
  fs::path folder;
  std::string name;  // free in `folder`
};

// The folder of `dir` and the free form of `name` in it; the first checks of
// every create.
std::expected<NewEntryPlace, std::string> new_entry_place(const library::Workspace& workspace, const model::Item& dir,
                                                          std::string_view name, library::EntryType type) {
  auto folder = library::resolve_item(workspace, dir);
  if (!folder) return std::unexpected(folder.error());
  if (!is_folder(*folder)) return std::unexpected(std::string(library::not_folder));
  auto valid = library::validate_name(name);
  if (!valid) return std::unexpected(valid.error());
  // Leftovers are cleared only after the folder and name checks pass, so a refused create leaves
  // the folder as it was.
  platform::remove_leftovers(*folder, platform::Place::writers_folder);
  // `type` decides where a number goes. A taken file "Notes.md" becomes "Notes 2.md", while a
  // taken folder name gets its number behind the whole name.
  std::string free_name = library::unique_name(*folder, *valid, type);
  return NewEntryPlace{std::move(*folder), std::move(free_name)};
}

// The revision of empty content matches the empty file created below, so the saved record and the
// file agree from the start.
model::Stored new_document_typesetting() {
  return model::Stored{.revision = text::content_revision(""), .styles = {}, .title_line = true};
}

}  // namespace

std::expected<model::Item, std::string> create_document(const library::Workspace& workspace, const model::Item& dir,
                                                        std::string_view name) {
  // The root lock is held until return, covering the temporary file, the manifest save and the
  // final placing, so no other change in this root can come in between.
  auto lock = folder_tidy::lock_roots_for_change(workspace, {dir.root});
  if (!lock) return std::unexpected(lock.error());
  auto place = new_entry_place(workspace, dir, name, library::EntryType::file);
  if (!place) return std::unexpected(place.error());
  // One rel serves as the manifest key and as the returned item, so the two cannot differ.
  const std::string new_rel = library::join_rel(dir.rel, place->name);

  // The empty file waits under a hidden name until its record is saved, so a
  // document never appears without it; dropping `temporary` deletes the file.
  auto temporary = platform::TemporaryFile::create(place->folder);
  if (!temporary) return std::unexpected(temporary.error());
  // The empty file is synced before its record is written, so a saved record is never ahead of its
  // file on disk.
  if (auto synced = temporary->sync(); !synced) return std::unexpected(synced.error());

  auto root = library::root_context(workspace, dir.root);
  if (!root) return std::unexpected(root.error());
  auto materials = outline_store::load_manifest(*root);
  if (!materials) return std::unexpected(materials.error());
  model::Typography& typography = materials->manifest.typography;
  // Any record already stored under this rel is kept, so that undoing the insert can restore it
  // instead of only erasing the key.
  std::optional<model::Stored> previous;
  if (auto stored = typography.find(new_rel); stored != typography.end()) previous = stored->second;
  const model::Stored record = new_document_typesetting();
  typography.insert_or_assign(new_rel, record);
  if (auto saved = outline_store::save_manifest(*root, materials->manifest, materials->revision,
                                                outline_store::RecordChange::adds);
      !saved) {
    // Returning here drops `temporary`, so a failed save leaves neither a record nor a file.
    return std::unexpected(saved.error());
  }

  auto placed = temporary->move_to_new(place->folder / place->name);
  if (!placed) {
    // The record is taken back using the saved revision and the earlier record, if any. If taking
    // it back fails, that error is returned instead of the placing error.
    auto reverted = library::revert_typography_entry(*root, new_rel, record.revision, std::move(previous));
    if (!reverted) return std::unexpected(reverted.error());
    return std::unexpected(placed.error());
  }
  return model::Item{dir.root, new_rel};
}

std::expected<model::Item, std::string> create_entry(const library::Workspace& workspace, const model::Item& dir,
                                                     std::string_view name, std::optional<std::string_view> text) {
  // Only whether `text` is present decides the kind of entry, so a present but empty text still
  // makes a document.
  const library::EntryType type = text ? library::EntryType::file : library::EntryType::folder;
  auto lock = folder_tidy::lock_roots_for_change(workspace, {dir.root});
  if (!lock) return std::unexpected(lock.error());
  auto place = new_entry_place(workspace, dir, name, type);
  if (!place) return std::unexpected(place.error());
  const fs::path path = place->folder / place->name;
  // No manifest record is written for either kind, and the entry is created directly under its
  // free name.
  if (text) {
    if (auto written = files::write_new_file(path, *text); !written) return std::unexpected(written.error());
  } else {
    if (auto made = platform::create_folder(path); !made) return std::unexpected(made.error());
  }
  return model::Item{dir.root, library::join_rel(dir.rel, place->name)};
}

std::expected<model::Item, std::string> create_draft(const library::Workspace& workspace, const model::Item& dir,
                                                     std::string_view title, std::string_view text) {
  // The stem is not checked here. `create_entry` validates the name and picks a free form of it,
  // numbering before ".md" when the name is taken.
  return create_entry(workspace, dir, library::safe_file_stem(title) + ".md", text);
}

}  // namespace penwick::entries
