// The record a move between roots keeps in its source root while the
// manuscript may stand in both roots: from just before the staging folder is
// made until the source has gone to its trash. A process killed in between
// leaves the record behind, and `settle_interrupted_moves` finishes or
// abandons the move from it.
//
// Records lie in ".novel/.penwick-moves" of the source root, one file each
// named ".move-", 6 random characters and ".json", written atomically. The
// folder exists only while a record does, so that finding none costs one
// look at that path.
//
// A record is a file anyone can put into a folder that is mounted, so it
// proves nothing by itself: the move names in it the staging folder it is
// about to make beside the copy, and only a folder of that name standing
// there shows that this move, and not whoever wrote the record, made the
// copy.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "entries/tree_stamps.hpp"
#include "json/record.hpp"
#include "model/records.hpp"

namespace penwick::entries {

namespace fs = std::filesystem;

struct MoveRecord {
  model::Item source;
  // The copy's own rel in the target root, not its folder.
  model::Item target;
  std::optional<std::string> before;
  // The name of the move's staging folder in the copy's folder; absent in
  // records of earlier versions, which therefore never finish a move.
  std::optional<std::string> staging;
  // The files of the moved entry as they were copied (key "stamps").
  TreeStamps files;
};

const json::Record<MoveRecord>& description(std::type_identity<MoveRecord>);

inline constexpr std::string_view pending_moves_folder_name = ".penwick-moves";

// ".novel/.penwick-moves" below `root_folder`.
[[nodiscard]] fs::path pending_moves_folder(const fs::path& root_folder);

// Whether `name` has the form of a record's file name.
[[nodiscard]] bool is_move_record_name(std::string_view name);

// A record file as found: its bytes, which tell whether it changed since,
// and the record they hold, if any.
struct FoundRecord {
  std::string bytes;
  std::optional<MoveRecord> record;
};

// The record file `path`; none when nothing is there. A file larger than
// any record is refused unread ("File too large (os error 27)"), and a link
// is never followed; the I/O error text of the read.
[[nodiscard]] std::expected<std::optional<FoundRecord>, std::string> read_move_record(const fs::path& path);

// A record written to disk, removed (and its folder with it once empty, and
// ".novel" when the record made it and nothing else came into it) when the
// object goes away; a failed removal leaves it for the next settling, which
// finds the move finished or the source changed and only drops it.
class PendingMove {
 public:
  // Writes `record` under a new name in the pending moves folder of
  // `root_folder`. "INVALID_PATH" when ".novel" or that folder is anything
  // but a real folder; the I/O error texts of creating the folder or writing
  // the file.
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
