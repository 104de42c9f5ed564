// The record a move between roots keeps in its source root while the
// manuscript may stand in both roots: from just before the copy is put in
// place until the source has gone to its trash. A process killed in between
// leaves the record behind, and `settle_interrupted_moves` finishes or
// abandons the move from it.
//
// Records lie in ".novel/.penwick-moves" of the source root, one file each
// named ".move-", 6 random characters and ".json", written atomically. The
// folder exists only while a record does, so that finding none costs one
// look at that path.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "model/records.hpp"

namespace penwick::entries {

namespace fs = std::filesystem;

// Relative path inside a moved entry ("" for a document itself,
// "Part/Ch.md" inside a folder) -> the content revision of that file; an
// entry that is neither a file nor a folder maps to "".
using TreeRevisions = std::map<std::string, std::string>;

struct MoveRecord {
  model::Item source;
  // The copy's own rel in the target root, not its folder.
  model::Item target;
  std::optional<std::string> before;
  // The content of the moved entry as it was copied.
  TreeRevisions files;
  bool operator==(const MoveRecord&) const = default;
};

const json::Record<MoveRecord>& description(std::type_identity<MoveRecord>);

inline constexpr std::string_view pending_moves_folder_name = ".penwick-moves";

// ".novel/.penwick-moves" below `root_folder`.
[[nodiscard]] fs::path pending_moves_folder(const fs::path& root_folder);

// Whether `name` has the form of a record's file name.
[[nodiscard]] bool is_move_record_name(std::string_view name);

// Every regular file below `entry` (or `entry` itself) with its revision,
// names that are not UTF-8 read with U+FFFD in place of bad bytes. Folders
// add nothing of their own. The I/O error text of a listing or read.
[[nodiscard]] std::expected<TreeRevisions, std::string> tree_revisions(const fs::path& entry);

// The record in the file `path`; none when the file is not one.
[[nodiscard]] std::expected<std::optional<MoveRecord>, std::string> read_move_record(const fs::path& path);

// A record written to disk, removed (and its folder with it once empty, and
// ".novel" when the record made it and nothing else came into it) when the
// object goes away; a failed removal leaves it for the next settling, which
// finds the move finished or the source changed and only drops it.
class PendingMove {
 public:
  // Writes `record` under a new name in the pending moves folder of
  // `root_folder`. "INVALID_PATH" when a link stands at ".novel" or at that
  // folder; the I/O error texts of creating the folder or writing the file.
  [[nodiscard]] static std::expected<PendingMove, std::string> write(const fs::path& root_folder,
                                                                     const MoveRecord& record);

  PendingMove(PendingMove&& other) noexcept
      : folder_(std::move(other.folder_)),
        record_(std::move(other.record_)),
        made_metadata_folder_(other.made_metadata_folder_) {
    other.folder_.clear();
  }
  PendingMove& operator=(PendingMove&&) = delete;
  ~PendingMove();

 private:
  PendingMove(fs::path folder, bool made_metadata_folder)
      : folder_(std::move(folder)), made_metadata_folder_(made_metadata_folder) {}
  fs::path folder_;  // empty once moved from
  fs::path record_;  // empty until written
  bool made_metadata_folder_;
};

// Removes the record file `path`, then its folder when nothing else is in
// it. Failures are left for the next settling.
void remove_move_record(const fs::path& path);

}  // namespace penwick::entries
