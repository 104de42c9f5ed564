#include "files/files.hpp"
#include "platform/file_system.hpp"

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
  if (!present) return write_new_file(path, bytes);
  auto written = write_file_if_unchanged(path, *present, bytes);
  if (!written) return std::unexpected(written.error());
  return {};
}

}  // namespace penwick::files
