#include "entries/pending_move.hpp"

#include "errors/codes.hpp"
#include "files/files.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/random_name.hpp"
#include "text/utf8.hpp"

namespace penwick::entries {
namespace {

constexpr std::string_view record_prefix = ".move-";
constexpr std::size_t record_random_characters = 6;
constexpr std::string_view record_extension = ".json";

std::expected<void, std::string> add_revisions(const fs::path& path, const std::string& rest, platform::EntryKind kind,
                                               TreeRevisions& revisions) {
  switch (kind) {
    case platform::EntryKind::regular: {
      auto revision = files::file_revision(path);
      if (!revision) return std::unexpected(revision.error());
      revisions.insert_or_assign(rest, std::move(*revision));
      return {};
    }
    case platform::EntryKind::folder: {
      auto entries = platform::list_folder(path);
      if (!entries) return std::unexpected(entries.error());
      for (const platform::FolderEntry& entry : *entries) {
        const std::string name = text::replace_invalid_utf8(entry.name);
        const std::string inner = rest.empty() ? name : rest + "/" + name;
        if (auto added = add_revisions(path / entry.name, inner, entry.kind, revisions); !added) return added;
      }
      return {};
    }
    case platform::EntryKind::link:
    case platform::EntryKind::other:
      // Never part of a moved tree (the copy refuses them): one appearing
      // later is a change, which no revision can equal.
      revisions.insert_or_assign(rest, std::string());
      return {};
  }
  return {};
}

fs::path metadata_folder(const fs::path& root_folder) { return root_folder / ".novel"; }

// Whether ".novel" is there. A link at it or at the records' folder could
// lead the record out of the root.
std::expected<bool, std::string> check_folders(const fs::path& root_folder) {
  auto metadata = platform::entry_kind_if_present(metadata_folder(root_folder), platform::Links::no_follow);
  if (!metadata) return std::unexpected(metadata.error());
  auto records = platform::entry_kind_if_present(pending_moves_folder(root_folder), platform::Links::no_follow);
  if (!records) return std::unexpected(records.error());
  if (*metadata == platform::EntryKind::link || *records == platform::EntryKind::link) {
    return std::unexpected(std::string(errors::invalid_path));
  }
  return metadata->has_value();
}

}  // namespace

const json::Record<MoveRecord>& description(std::type_identity<MoveRecord>) {
  using namespace json;
  static constexpr Field<MoveRecord> fields[] = {
      field<&MoveRecord::source, RecordOf<model::Item>>("source"),
      field<&MoveRecord::target, RecordOf<model::Item>>("target"),
      field<&MoveRecord::before, Optional<String>>("before", Presence::defaulted, Omit::when_empty),
      field<&MoveRecord::files, MapOf<String>>("files"),
  };
  static constexpr Record<MoveRecord> record{.name = "MoveRecord", .fields = fields, .forms = Forms::object_only};
  return record;
}

fs::path pending_moves_folder(const fs::path& root_folder) {
  return metadata_folder(root_folder) / std::string(pending_moves_folder_name);
}

bool is_move_record_name(std::string_view name) {
  if (!name.starts_with(record_prefix) || !name.ends_with(record_extension)) return false;
  name.remove_suffix(record_extension.size());
  return platform::has_form(name, {record_prefix, record_random_characters});
}

std::expected<TreeRevisions, std::string> tree_revisions(const fs::path& entry) {
  auto kind = platform::entry_kind(entry, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  TreeRevisions revisions;
  if (auto added = add_revisions(entry, {}, *kind, revisions); !added) return std::unexpected(added.error());
  return revisions;
}

std::expected<std::optional<MoveRecord>, std::string> read_move_record(const fs::path& path) {
  auto bytes = platform::read_file_if_present(path);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return std::optional<MoveRecord>();
  auto record = json::read_text<json::RecordOf<MoveRecord>>(**bytes);
  if (!record) return std::optional<MoveRecord>();
  return std::optional<MoveRecord>(std::move(*record));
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
