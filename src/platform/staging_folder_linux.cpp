#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

#include "errors/errors.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/random_name.hpp"
#include "platform/staging_folder.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {

std::expected<StagingFolder, std::string> StagingFolder::create(const std::filesystem::path& folder,
                                                                std::string_view prefix, std::size_t count) {
  for (;;) {
    std::filesystem::path candidate = folder / random_name(prefix, count);
    if (auto created = create_folder(candidate); !created) {
      // Something already there means the drawn name was taken: draw again.
      if (entry_kind(candidate, Links::no_follow)) continue;
      return std::unexpected(created.error() + " at path " + errors::quoted_path(candidate.string()));
    }
    const int descriptor = ::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
      // Gone already: a cleaner took the new folder for a leftover.
      if (errno == ENOENT) continue;
      const int error_number = errno;
      (void)remove_empty_folder(candidate);
      return std::unexpected(errors::io_error_text(error_number) + " at path " +
                             errors::quoted_path(candidate.string()));
    }
    if (!hold_new_entry(descriptor)) {
      ::close(descriptor);
      continue;
    }
    return StagingFolder(std::move(candidate), descriptor);
  }
}

StagingFolder::~StagingFolder() {
  if (!path_.empty()) (void)remove_tree(path_);
  if (descriptor_ >= 0) ::close(descriptor_);
}

void StagingFolder::keep() {
  path_.clear();
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace penwick::platform
