/*
 * Resolves paths inside a root's metadata folder, checking each level without following links, and
 * clears leftovers only from a folder that passes that check.
 */
#include "library/metadata_folder.hpp"

#include "errors/codes.hpp"
#include "platform/file_system.hpp"
#include "platform/leftovers.hpp"

namespace penwick::library {
namespace {

std::expected<void, std::string> expect_own_folder(const std::filesystem::path& path) {
  auto kind = platform::entry_kind_if_present(path, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  // A missing entry passes; an existing one must be a real folder, so a link here gives
  // invalid_path.
  if (*kind && **kind != platform::EntryKind::folder) return std::unexpected(std::string(errors::invalid_path));
  return {};
}

}  // namespace

std::expected<std::filesystem::path, std::string> own_metadata_path(const std::filesystem::path& root_folder,
                                                                    std::initializer_list<std::string_view> inner) {
  std::filesystem::path path = root_folder / metadata_folder_name;
  if (auto own = expect_own_folder(path); !own) return std::unexpected(own.error());
  // Checked outermost first, so a bad level stops the walk before anything below it is looked at.
  for (const std::string_view name : inner) {
    path /= name;
    if (auto own = expect_own_folder(path); !own) return std::unexpected(own.error());
  }
  return path;
}

void remove_metadata_leftovers(const std::filesystem::path& root_folder) {
  // Any error from the check means nothing is removed.
  if (auto metadata = own_metadata_path(root_folder)) {
    platform::remove_leftovers(*metadata, platform::Place::programs_folder);
  }
}

}  // namespace penwick::library
