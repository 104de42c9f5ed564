/*
 * Makes a staging folder under a freshly drawn random name inside `folder`, retrying while drawn
 * names are taken, and removes it with its contents on destruction unless its path was cleared.
 */
#include "platform/staging_folder.hpp"

#include "errors/errors.hpp"

#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/random_name.hpp"

namespace penwick::platform {

std::expected<StagingFolder, std::string> StagingFolder::create(const std::filesystem::path& folder,
                                                                std::string_view prefix, std::size_t count) {
  for (;;) {
    std::filesystem::path candidate = folder / random_name(prefix, count);
    auto created = create_folder(candidate);
    if (created) return StagingFolder(std::move(candidate));
    // Something already there means the drawn name was taken: draw again.
    if (!entry_kind(candidate, Links::no_follow)) {
      // Nothing is at the path, so the failure was not a name clash, and drawing again would not
      // help.
      return std::unexpected(created.error() + " at path " + errors::quoted_path(candidate.string()));
    }
  }
}

StagingFolder::~StagingFolder() {
  // An empty path marks a moved-from or kept object; a failed removal is ignored, since a
  // destructor cannot report it.
  if (!path_.empty()) (void)remove_tree(path_);
}

}  // namespace penwick::platform
