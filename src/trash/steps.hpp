// Steps shared by the trash's implementation files.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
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

// Gives an entry leaving the trash under `key` back its typesetting records,
// tags, order lists and place in its parent's order list, now that it stands
// at `parent_rel` under `name`, and drops `key` from the trash map.
void attach_restored_entry(model::Manifest& manifest, const std::string& key, const std::string& parent_rel,
                           const std::string& name);

// Trashing and restoring each take two steps, the entry's move and the
// manifest's save, and a kill between them leaves a key whose entry is not in
// the trash folder while the entry stands in the tree. This record, at
// ".novel/.penwick-trash-step.json" while the two steps run, names the key,
// the rel where the entry stands outside the trash and the entry's identity,
// so that recovery gives the key's metadata back to that very entry, and
// never to something else that stands at that rel later.
struct TrashStep {
  std::string key;
  std::string rel;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};
const json::Record<TrashStep>& description(std::type_identity<TrashStep>);

// The record written for the run of one trash operation, removed when this
// object goes away (a failed removal leaves it to `recover_trash`).
class PendingTrashStep {
 public:
  // Writes the record for `key` and the entry now at `entry`, which is to
  // stand at `rel` of the root folder `root_folder` outside the trash
  // (where it stands now when it is being trashed, where it goes when it is
  // being restored). ".novel" is made when missing. Errors: those of looking
  // at the entry and of writing the file (one left by a killed run must have
  // been removed by `recover_trash`).
  [[nodiscard]] static std::expected<PendingTrashStep, std::string> write(const std::filesystem::path& root_folder,
                                                                          const std::string& key,
                                                                          const std::string& rel,
                                                                          const std::filesystem::path& entry);
  PendingTrashStep(PendingTrashStep&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PendingTrashStep& operator=(PendingTrashStep&&) = delete;
  ~PendingTrashStep();

 private:
  explicit PendingTrashStep(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;  // empty once moved from
};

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
