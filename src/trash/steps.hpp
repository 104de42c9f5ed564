// Steps shared by the trash's implementation files.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "json/record.hpp"

#include "library/names.hpp"
#include "model/manifest.hpp"
#include "platform/file_lock.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {

// How `unique_name` splits the name of the entry at `path`: a folder keeps
// its whole name as stem. An entry that cannot be looked at counts as a file;
// moving it will report why.
[[nodiscard]] library::EntryType entry_type_of(const std::filesystem::path& path);

// Only documents and folders go into the trash and are shown there: a FIFO,
// device or socket is hidden by the tree, and a link could lead anywhere.
[[nodiscard]] bool is_trash_entry(platform::EntryKind kind);

// A trashed entry's metadata while the entry moves. Its place in the tree
// and its key each hold a full copy from the first manifest save of a trash
// or restore until the entry has moved and a second save drops the copy it
// left: so at every step the entry, wherever it stands, finds its own
// typesetting records, tags and order lists where every other operation
// looks for them, and a save, rename or tag of it meanwhile works as for any
// entry.

// Lists the entry at `rel` under `key` (replacing whatever the key held)
// with a copy of its typesetting records, tag lists and order lists and its
// place in its parent's order list; the manifest's own maps keep them.
// `trashGeneration` grows by one.
void list_with_copies(model::Manifest& manifest, const std::string& rel, const std::string& key);

// Drops what the entry of `key`, lying in the trash, no longer keeps at
// `rel`: every record, tag list and order list of its subtree that is still
// what the copy under `key` holds (one set since is someone's own and
// stays), and, when nothing stands at `rel` below `root_folder`, its name in
// its parent's order list. Answers whether anything went.
bool strip_copies(model::Manifest& manifest, const std::string& key, const std::string& rel,
                  const std::filesystem::path& root_folder);

// Gives the entry about to leave the trash under `key` a copy of the
// metadata the key holds, at `parent_rel` under `name`, and its old place in
// that folder's order list; the key keeps its own. `trashGeneration` grows by
// one.
void attach_copies(model::Manifest& manifest, const std::string& key, const std::string& parent_rel,
                   const std::string& name);

// Drops `key` and the metadata it holds: its entry stands in the tree with
// its own, or is gone.
void unlist_key(model::Manifest& manifest, const std::string& key);

// Trashing and restoring each save the manifest with the copies, move the
// entry, and save it without the copy the entry left. This record, at
// ".novel/.penwick-trash-step.json" while they run, names the key and the
// rel where the entry stands outside the trash, so that recovery can drop
// the copy that a run killed after its first save left at that rel while
// the entry lies in the trash.
inline constexpr std::string_view trash_step_name = ".penwick-trash-step.json";
struct TrashStep {
  std::string key;
  std::string rel;
};
const json::Record<TrashStep>& description(std::type_identity<TrashStep>);

// The record written for the run of one trash operation, removed when this
// object goes away unless kept (a failed removal leaves it to
// `recover_trash`).
class PendingTrashStep {
 public:
  // Writes the record for `key` and `rel` of the root folder `root_folder`
  // (where the entry stands now when it is being trashed, where it goes when
  // it is being restored). ".novel" is made when missing. Errors: those of
  // writing the file (one left by a killed run must have been removed by
  // `recover_trash`).
  [[nodiscard]] static std::expected<PendingTrashStep, std::string> write(const std::filesystem::path& root_folder,
                                                                          const std::string& key,
                                                                          const std::string& rel);
  PendingTrashStep(PendingTrashStep&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PendingTrashStep& operator=(PendingTrashStep&&) = delete;
  ~PendingTrashStep();

  // For a run that failed after its first save: the record stays for
  // `recover_trash`, which knows from it what the run left.
  void keep() { path_.clear(); }

 private:
  explicit PendingTrashStep(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;  // empty once moved from or kept
};

// The entry's move within a run, from `from` to `to`.
struct EntryMove {
  std::filesystem::path from;
  std::filesystem::path to;
};

// Undoes a run whose step after its first save failed with `error`: moves
// the entry back when `moved` says it had moved, then saves `before`, the
// manifest as it was, and answers `error`. When either fails, its error is
// the answer and `step` stays for `recover_trash`.
[[nodiscard]] std::unexpected<std::string> undo_run(const outline_store::RootContext& root,
                                                   const model::Manifest& before, const std::optional<EntryMove>& moved,
                                                   std::string error, PendingTrashStep& step);

// The record a killed trash operation left in the root folder `root_folder`;
// none when there is none or it holds no record. Errors: "INVALID_PATH" for
// a link at ".novel"; the I/O error text of the read.
[[nodiscard]] std::expected<std::optional<TrashStep>, std::string> read_trash_step(
    const std::filesystem::path& root_folder);

// Removes that record; a missing one is fine.
[[nodiscard]] std::expected<void, std::string> remove_trash_step(const std::filesystem::path& root_folder);

// A real folder in the trash folder whose name has the purge staging prefix.
[[nodiscard]] bool is_purge_staging(const platform::FolderEntry& entry);

// A purge's staging folder as it was found.
struct FoundPurge {
  enum class State {
    // Its record names a purge set worth settling; the record is kept open
    // and locked in `record`, so nobody else settles it meanwhile.
    pending,
    // A purge still holds its record: its entries are on their way.
    running,
    // No record worth settling (missing, empty, not a purge set, a key that
    // is no trash key, not a regular file, larger than any purge writes):
    // left where it is, and nothing in it is a trash entry.
    abandoned,
  };
  State state = State::abandoned;
  TrashMap purge_set;
  std::optional<platform::LockFile> record;
};

// Looks at the staging folder `staging` without changing anything. Errors:
// the I/O error texts of opening, locking or reading its record.
[[nodiscard]] std::expected<FoundPurge, std::string> inspect_purge_staging(const std::filesystem::path& staging);

}  // namespace penwick::trash
