/*
 * Makes staging folders on Linux and holds each one through a descriptor opened on it, so a
 * cleaner does not take it for a leftover. try_create does the work for both makers: it creates
 * the folder, opens it without following links, and takes the hold. A clash or a folder lost to a
 * cleaner comes back as an empty optional. create draws random names until one succeeds;
 * create_exactly reports an empty result as EEXIST. The destructor removes the tree before closing
 * the descriptor, and keep clears both.
 */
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

namespace {

// Error text in the same form as create_folder failures: the I/O error text, " at path " and the
// quoted path.
std::unexpected<std::string> failure_at(int error_number, const std::filesystem::path& path) {
  return std::unexpected(errors::io_error_text(error_number) + " at path " + errors::quoted_path(path.string()));
}

}  // namespace

std::expected<std::optional<StagingFolder>, std::string> StagingFolder::try_create(
    const std::filesystem::path& path) {
  if (auto created = create_folder(path); !created) {
    if (entry_kind(path, Links::no_follow)) return std::nullopt;
    return std::unexpected(created.error() + " at path " + errors::quoted_path(path.string()));
  }
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    // Gone already: a cleaner took the new folder for a leftover.
    if (errno == ENOENT) return std::nullopt;
    // errno is saved first, because the removal below may overwrite it.
    const int error_number = errno;
    (void)remove_empty_folder(path);
    return failure_at(error_number, path);
  }
  // The hold failed because a cleaner removed the folder first, so the caller treats the name as
  // lost.
  if (!hold_new_entry(descriptor)) {
    ::close(descriptor);
    return std::nullopt;
  }
  return std::optional<StagingFolder>(StagingFolder(path, descriptor));
}

std::expected<StagingFolder, std::string> StagingFolder::create(const std::filesystem::path& folder,
                                                                std::string_view prefix, std::size_t count) {
  for (;;) {
    // A name that is taken, or lost to a cleaner, is drawn again.
    auto made = try_create(folder / random_name(prefix, count));
    if (!made) return std::unexpected(made.error());
    if (*made) return std::move(**made);
  }
}

std::expected<StagingFolder, std::string> StagingFolder::create_exactly(const std::filesystem::path& path) {
  auto made = try_create(path);
  if (!made) return std::unexpected(made.error());
  if (!*made) return failure_at(EEXIST, path);
  return std::move(**made);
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
