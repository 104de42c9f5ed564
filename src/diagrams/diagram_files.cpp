// diagram_path: key length -> file name from the key's hash -> no link on the way.
// read_diagram: absent file -> empty; else bytes -> diagram -> version and key.
// write_diagram: bytes -> maps folder -> checked replacement or new file.
#include "diagrams/diagram_files.hpp"

#include <cerrno>

#include "errors/codes.hpp"
#include "errors/errors.hpp"
#include "files/files.hpp"
#include "library/names.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "text/revision.hpp"

namespace penwick::diagrams {
namespace {

constexpr std::string_view metadata_folder = ".novel";
constexpr std::string_view maps_folder = "maps";

fs::path maps_folder_of(const fs::path& root_folder) { return root_folder / metadata_folder / maps_folder; }

// An entry that cannot be looked at is no refusal here: the read or the
// write that follows meets the same failure and reports it.
bool is_link(const fs::path& path) {
  auto kind = platform::entry_kind(path, platform::Links::no_follow);
  return kind && *kind == platform::EntryKind::link;
}

std::expected<std::string, std::string> write_first_version(const fs::path& path, std::string_view bytes) {
  auto created = files::write_new_file(path, bytes);
  if (created) return text::content_revision(bytes);
  // Another save may have created the file in between: that is the conflict
  // to report, whatever the creation's own error said.
  if (platform::entry_kind(path, platform::Links::follow)) return std::unexpected(std::string(map_conflict));
  return std::unexpected(created.error());
}

}  // namespace

std::expected<fs::path, std::string> diagram_path(const fs::path& root_folder, std::string_view key) {
  if (key.empty() || key.size() > max_key_bytes) return std::unexpected(std::string(library::invalid_name));
  const fs::path file = maps_folder_of(root_folder) / (text::content_revision(key) + ".json");
  for (const fs::path& step : {root_folder / metadata_folder, maps_folder_of(root_folder), file}) {
    if (is_link(step)) return std::unexpected(std::string(errors::invalid_path));
  }
  return file;
}

std::expected<model::DiagramState, std::string> read_diagram(const fs::path& root_folder, std::string_view key) {
  auto path = diagram_path(root_folder, key);
  if (!path) return std::unexpected(path.error());
  // A FIFO or device is refused unread, since opening one could block the
  // command for good.
  auto bytes = platform::read_small_file(*path, most_diagram_bytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return model::DiagramState{};
  auto diagram = model::read_diagram(**bytes);
  if (!diagram) return std::unexpected(diagram.error());
  if (diagram->version != model::diagram_version || diagram->key != key) {
    return std::unexpected(std::string(map_format));
  }
  return model::DiagramState{text::content_revision(**bytes), std::move(diagram->changes)};
}

std::expected<std::string, std::string> write_diagram(const fs::path& root_folder, std::string_view key,
                                                      const std::optional<std::string>& revision,
                                                      const model::Changes& changes) {
  auto path = diagram_path(root_folder, key);
  if (!path) return std::unexpected(path.error());
  const std::string bytes = model::write_diagram(key, changes);
  // A file the next load would refuse is never written.
  if (bytes.size() > most_diagram_bytes) return std::unexpected(errors::io_error_text(EFBIG));
  if (auto made = platform::create_folders(path->parent_path()); !made) return std::unexpected(made.error());
  if (revision) return files::write_file_if_unchanged(*path, *revision, bytes);
  return write_first_version(*path, bytes);
}

}  // namespace penwick::diagrams
