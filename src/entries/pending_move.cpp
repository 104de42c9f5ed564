#include "entries/pending_move.hpp"

#include "files/files.hpp"
#include "library/metadata_folder.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/random_name.hpp"

namespace penwick::entries {
namespace {

constexpr std::string_view record_prefix = ".move-";
constexpr std::size_t record_random_characters = 6;
constexpr std::string_view record_extension = ".json";
// Far above any record a move writes (a line per file moved).
constexpr std::uint64_t most_record_bytes = 16 << 20;

// Whether ".novel" is there. Anything but a real folder at it or at the
// records' folder could lead the record out of the root.
std::expected<bool, std::string> check_folders(const fs::path& root_folder) {
  auto records = library::own_metadata_path(root_folder, {pending_moves_folder_name});
  if (!records) return std::unexpected(records.error());
  auto metadata = platform::entry_kind_if_present(records->parent_path(), platform::Links::no_follow);
  if (!metadata) return std::unexpected(metadata.error());
  return metadata->has_value();
}

}  // namespace

const json::Record<MoveRecord>& description(std::type_identity<MoveRecord>) {
  using namespace json;
  static constexpr Field<MoveRecord> fields[] = {
      field<&MoveRecord::source, RecordOf<model::Item>>("source"),
      field<&MoveRecord::target, RecordOf<model::Item>>("target"),
      field<&MoveRecord::before, Optional<String>>("before", Presence::defaulted, Omit::when_empty),
      field<&MoveRecord::staging, Optional<String>>("staging", Presence::defaulted, Omit::when_empty),
      field<&MoveRecord::files, MapOf<RecordOf<FileStamp>>>("stamps", Presence::defaulted),
  };
  static constexpr Record<MoveRecord> record{.name = "MoveRecord", .fields = fields, .forms = Forms::object_only};
  return record;
}

fs::path pending_moves_folder(const fs::path& root_folder) {
  return root_folder / library::metadata_folder_name / pending_moves_folder_name;
}

bool is_move_record_name(std::string_view name) {
  if (!name.starts_with(record_prefix) || !name.ends_with(record_extension)) return false;
  name.remove_suffix(record_extension.size());
  return platform::has_form(name, {record_prefix, record_random_characters});
}

std::expected<std::optional<FoundRecord>, std::string> read_move_record(const fs::path& path) {
  auto bytes = platform::read_small_file(path, most_record_bytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return std::optional<FoundRecord>();
  FoundRecord found{.bytes = std::move(**bytes), .record = std::nullopt};
  if (auto record = json::read_text<json::RecordOf<MoveRecord>>(found.bytes)) found.record = std::move(*record);
  return std::optional<FoundRecord>(std::move(found));
}

std::expected<PendingMove, std::string> PendingMove::write(const fs::path& root_folder, const MoveRecord& record) {
  auto text = json::write_text<json::RecordOf<MoveRecord>>(record, json::Style::compact);
  if (!text) return std::unexpected(text.error());
  auto had_metadata_folder = check_folders(root_folder);
  if (!had_metadata_folder) return std::unexpected(had_metadata_folder.error());
  const fs::path folder = pending_moves_folder(root_folder);
  // Made first, so that a failure below removes what was created.
  PendingMove pending(folder, !*had_metadata_folder);
  if (auto made = platform::create_folders(folder); !made) return std::unexpected(made.error());
  for (;;) {
    fs::path path = folder / (platform::random_name(record_prefix, record_random_characters) +
                              std::string(record_extension));
    // The root's lock keeps other processes of the program out of the
    // folder, so a free name stays free until it is written.
    if (platform::entry_kind(path, platform::Links::no_follow)) continue;
    if (auto written = files::write_new_file(path, *text); !written) return std::unexpected(written.error());
    pending.record_ = std::move(path);
    return pending;
  }
}

PendingMove::~PendingMove() {
  if (folder_.empty()) return;
  if (!record_.empty() && !platform::remove_file(record_)) return;
  // Either removal fails while something else is in the folder; it stays then.
  (void)platform::remove_empty_folder(folder_);
  if (made_metadata_folder_) (void)platform::remove_empty_folder(folder_.parent_path());
}

void remove_move_record(const fs::path& path) {
  if (platform::remove_file(path)) (void)platform::remove_empty_folder(path.parent_path());
}

}  // namespace penwick::entries
