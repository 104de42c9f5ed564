#include "files/atomic_writes.hpp"
#include "files/files.hpp"
#include "platform/file_system.hpp"
#include "platform/leftovers.hpp"

namespace penwick::files {

std::expected<std::optional<std::string>, std::string> present_revision(const fs::path& path) {
  const auto kind = platform::entry_kind_if_present(path, platform::Links::follow);
  if (!kind || !*kind) return std::nullopt;
  if (**kind == platform::EntryKind::other) return std::unexpected(std::string(not_plain_file));
  auto revision = file_revision(path);
  if (!revision) return std::unexpected(revision.error());
  return *revision;
}

std::expected<void, std::string> write_over_present(const fs::path& path, const std::optional<std::string>& present,
                                                    std::string_view bytes) {
  // What killed exports left here: in a folder the writer chose only the
  // program's own prefixes are known to be its own.
  if (path.has_parent_path()) platform::remove_leftovers(path.parent_path(), platform::Place::writers_folder);
  if (!present) return create_new_file(path, bytes, platform::Visibility::hidden);
  auto written = replace_if_unchanged(path, *present, bytes, platform::Visibility::hidden);
  if (!written) return std::unexpected(written.error());
  return {};
}

}  // namespace penwick::files
