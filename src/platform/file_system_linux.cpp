// Linux implementation of the file-system layer: POSIX calls, each preceded by
// its failure-injection check.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <string>

#include "errors/errors.hpp"
#include "platform/fault_injection.hpp"
#include "platform/file_system.hpp"
#include "platform/leftovers.hpp"
#include "platform/random_name.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {
namespace {

std::unexpected<std::string> io_failure_at(int error_number, const fs::path& path) {
  return std::unexpected(errors::io_error_text(error_number) + " at path " + errors::quoted_path(path.string()));
}

}  // namespace

std::expected<OpenedFile, int> open_regular_file(const fs::path& path, FinalLink link) {
  int descriptor = -1;
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link == FinalLink::refuse ? O_NOFOLLOW : 0);
  const int error_number = checked_call(Operation::read, [&] {
    descriptor = ::open(path.c_str(), flags);
    return descriptor;
  });
  if (error_number != 0) return std::unexpected(error_number);
  struct stat status {};
  const int status_error = ::fstat(descriptor, &status) != 0 ? errno : S_ISREG(status.st_mode) ? 0 : EINVAL;
  if (status_error != 0) {
    ::close(descriptor);
    return std::unexpected(status_error);
  }
  return OpenedFile{descriptor, static_cast<std::uint64_t>(status.st_size)};
}

void sync_folder_of(const fs::path& path) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  (void)checked_call(Operation::sync, [&] { return ::fsync(descriptor); });
  ::close(descriptor);
}

namespace {

EntryKind kind_of(mode_t mode) {
  if (S_ISLNK(mode)) return EntryKind::link;
  if (S_ISDIR(mode)) return EntryKind::folder;
  if (S_ISREG(mode)) return EntryKind::regular;
  return EntryKind::other;
}

// 0 or the errno of the metadata call.
int status_of(const fs::path& path, Links links, struct stat& status) {
  const int result = links == Links::follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
  return result == 0 ? 0 : errno;
}

}  // namespace

std::expected<EntryKind, std::string> entry_kind(const fs::path& path, Links links) {
  struct stat status {};
  if (const int error_number = status_of(path, links, status); error_number != 0) return io_failure(error_number);
  return kind_of(status.st_mode);
}

bool is_folder(const fs::path& path) {
  auto kind = entry_kind(path, Links::follow);
  return kind && *kind == EntryKind::folder;
}

std::expected<std::optional<EntryKind>, std::string> entry_kind_if_present(const fs::path& path, Links links) {
  struct stat status {};
  const int error_number = status_of(path, links, status);
  if (error_number == ENOENT) return std::optional<EntryKind>();
  if (error_number != 0) return io_failure(error_number);
  return kind_of(status.st_mode);
}

std::expected<bool, std::string> is_read_only(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return io_failure(errno);
  return (status.st_mode & 0222) == 0;
}

namespace {

// Reads straight into the string: a file of known size costs one copy out of
// the page cache and no zero-filling. More than `most_bytes` gives EFBIG.
std::expected<std::string, std::string> read_open_file(
    int descriptor, std::uint64_t most_bytes = std::numeric_limits<std::uint64_t>::max()) {
  struct stat status {};
  const std::size_t expected_size =
      ::fstat(descriptor, &status) == 0 && status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
  if (expected_size > most_bytes) {
    ::close(descriptor);
    return io_failure(EFBIG);
  }
  // One byte past the limit is room enough to tell that the file grew past it.
  const std::size_t most_capacity =
      most_bytes < std::numeric_limits<std::size_t>::max() ? static_cast<std::size_t>(most_bytes) + 1
                                                           : std::numeric_limits<std::size_t>::max();
  std::string bytes;
  std::size_t filled = 0;
  int error_number = 0;
  for (std::size_t capacity = std::min(expected_size + 1, most_capacity);;
       capacity = std::min(bytes.size() * 2, most_capacity)) {
    bytes.resize_and_overwrite(capacity, [&](char* data, std::size_t size) {
      while (filled < size) {
        const ssize_t got = ::read(descriptor, data + filled, size - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error_number = errno;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
      }
      return filled;
    });
    // A short fill means end of file (or an error); a full one means the
    // file grew since fstat, so read on with more room.
    if (error_number != 0 || filled < capacity || capacity == most_capacity) break;
  }
  ::close(descriptor);
  if (error_number == 0 && filled > most_bytes) error_number = EFBIG;
  if (error_number != 0) return io_failure(error_number);
  return bytes;
}

}  // namespace

namespace {

// A descriptor of the regular file `path` leads to, or the errno. A folder
// gives EISDIR as reading it would; a FIFO, device or socket EINVAL without
// ever being waited on (O_NONBLOCK), so that nothing can hang a reader.
std::expected<int, int> open_for_reading(const fs::path& path, FinalLink link = FinalLink::follow) {
  const int descriptor =
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link == FinalLink::refuse ? O_NOFOLLOW : 0));
  if (descriptor < 0) return std::unexpected(errno);
  struct stat status {};
  const int error_number = ::fstat(descriptor, &status) != 0 ? errno
                           : S_ISDIR(status.st_mode)         ? EISDIR
                           : S_ISREG(status.st_mode)         ? 0
                                                             : EINVAL;
  if (error_number == 0) return descriptor;
  ::close(descriptor);
  return std::unexpected(error_number);
}

// The file's bytes, none when it is missing.
std::expected<std::optional<std::string>, std::string> read_if_present(const fs::path& path, FinalLink link,
                                                                       std::uint64_t most_bytes) {
  if (auto injected = take_injected_failure(Operation::read)) return io_failure(*injected);
  auto descriptor = open_for_reading(path, link);
  if (!descriptor && descriptor.error() == ENOENT) return std::optional<std::string>();
  if (!descriptor) return io_failure(descriptor.error());
  auto bytes = read_open_file(*descriptor, most_bytes);
  if (!bytes) return std::unexpected(bytes.error());
  return std::optional<std::string>(std::move(*bytes));
}

}  // namespace

std::expected<std::string, std::string> read_file(const fs::path& path) {
  if (auto injected = take_injected_failure(Operation::read)) return io_failure(*injected);
  auto descriptor = open_for_reading(path);
  if (!descriptor) return io_failure(descriptor.error());
  return read_open_file(*descriptor);
}

std::expected<std::string, std::string> read_regular_file(const fs::path& path) {
  auto opened = open_regular_file(path, FinalLink::follow);
  if (!opened) return io_failure(opened.error());
  return read_open_file(opened->descriptor);
}

std::expected<std::optional<std::string>, std::string> read_file_if_present(const fs::path& path) {
  return read_if_present(path, FinalLink::follow, std::numeric_limits<std::uint64_t>::max());
}

std::expected<std::optional<std::string>, std::string> read_small_file(const fs::path& path,
                                                                     std::uint64_t most_bytes) {
  return read_if_present(path, FinalLink::refuse, most_bytes);
}

std::expected<void, std::string> read_file_in_chunks(const fs::path& path, std::size_t chunk_size,
                                                    const std::function<bool(std::string_view)>& consume) {
  auto opened = open_regular_file(path, FinalLink::follow);
  if (!opened) return io_failure(opened.error());
  std::string chunk(chunk_size, '\0');
  int error_number = 0;
  for (;;) {
    const ssize_t got = ::read(opened->descriptor, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error_number = errno;
    if (got <= 0 || !consume(std::string_view(chunk.data(), static_cast<std::size_t>(got)))) break;
  }
  ::close(opened->descriptor);
  if (error_number != 0) return io_failure(error_number);
  return {};
}

namespace {

const StagingForm& named_form(Visibility visibility) {
  return visibility == Visibility::named ? temporary_file_form : export_temporary_form;
}

// The errno of giving the unnamed file `descriptor` the name `name`, never
// over an existing one (EEXIST). Older kernels let only privileged processes
// link by descriptor (ENOENT otherwise); its entry in /proc works for anyone.
int link_unnamed(int descriptor, const fs::path& name) {
  return checked_call(Operation::rename, [&] {
    const int by_descriptor = ::linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (by_descriptor == 0 || errno != ENOENT) return by_descriptor;
    const std::string by_proc = "/proc/self/fd/" + std::to_string(descriptor);
    return ::linkat(AT_FDCWD, by_proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
  });
}

}  // namespace

std::expected<TemporaryFile, std::string> TemporaryFile::create(const fs::path& folder, Visibility visibility) {
  if (visibility == Visibility::named) return create_named(folder, visibility);
  int descriptor = -1;
  const int error_number = checked_call(Operation::create_file, [&] {
    descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    return descriptor;
  });
  // A file system or kernel without unnamed files refuses them thus.
  if (error_number == EOPNOTSUPP || error_number == EISDIR || error_number == EINVAL) {
    return create_named(folder, visibility);
  }
  if (error_number != 0) return std::unexpected(io_failure_at(error_number, folder).error());
  hold_unnamed_entry(descriptor);
  return TemporaryFile(folder, fs::path(), descriptor);
}

std::expected<TemporaryFile, std::string> TemporaryFile::create_named(const fs::path& folder, Visibility visibility) {
  const StagingForm& form = named_form(visibility);
  for (;;) {
    fs::path candidate = folder / random_name(form.prefix, form.random_characters);
    int descriptor = -1;
    const int error_number = checked_call(Operation::create_file, [&] {
      descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      return descriptor;
    });
    if (error_number == EEXIST) continue;
    if (error_number != 0) return std::unexpected(io_failure_at(error_number, candidate).error());
    if (!hold_new_entry(descriptor)) {
      ::close(descriptor);
      continue;
    }
    return TemporaryFile(folder, std::move(candidate), descriptor);
  }
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      path_(std::move(other.path_)),
      descriptor_(other.descriptor_),
      placed_(other.placed_) {
  other.descriptor_ = -1;
  other.placed_ = true;
}

TemporaryFile::~TemporaryFile() {
  // An unnamed file goes with its last descriptor.
  if (!placed_ && !path_.empty()) ::unlink(path_.c_str());
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::expected<void, std::string> TemporaryFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = 0;
    const int error_number = checked_call(Operation::write, [&] {
      written = ::write(descriptor_, bytes.data(), bytes.size());
      return static_cast<int>(written < 0 ? -1 : 0);
    });
    if (error_number != 0) return io_failure_at(error_number, shown_path());
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<void, std::string> TemporaryFile::copy_permissions_from(const fs::path& model) {
  struct stat status {};
  if (::stat(model.c_str(), &status) != 0) return io_failure(errno);
  const int error_number =
      checked_call(Operation::set_permissions, [&] { return ::fchmod(descriptor_, status.st_mode & 07777); });
  if (error_number != 0) return io_failure(error_number);
  return {};
}

std::expected<void, std::string> TemporaryFile::sync() {
  const int error_number = checked_call(Operation::sync, [&] { return ::fsync(descriptor_); });
  if (error_number != 0) return io_failure(error_number);
  return {};
}

// The descriptor, and with it the hold, stays open until the temporary name
// is gone: a cleaner elsewhere must never take the file for a leftover.
std::expected<void, std::string> TemporaryFile::replace(const fs::path& target) {
  // Named only now, for the one rename below: a kill in between leaves a
  // file of the hidden form, which the next cleaning there removes.
  while (path_.empty()) {
    fs::path candidate = folder_ / random_name(export_temporary_form.prefix, export_temporary_form.random_characters);
    const int error_number = link_unnamed(descriptor_, candidate);
    if (error_number == EEXIST) continue;
    if (error_number != 0) return io_failure(error_number);
    path_ = std::move(candidate);
  }
  const int error_number = checked_call(Operation::rename, [&] { return ::rename(path_.c_str(), target.c_str()); });
  if (error_number != 0) return io_failure(error_number);
  placed_ = true;
  sync_folder_of(target);
  return {};
}

std::expected<void, std::string> TemporaryFile::move_to_new(const fs::path& target) {
  if (path_.empty()) {
    // A link never replaces anything, and the file appears whole at once.
    if (const int error_number = link_unnamed(descriptor_, target); error_number != 0) return io_failure(error_number);
    placed_ = true;
    sync_folder_of(target);
    return {};
  }
  int error_number = checked_call(Operation::rename, [&] {
    return ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  });
  // Some file systems do not know RENAME_NOREPLACE: a hard link also refuses
  // an existing name, and the temporary name is then dropped.
  if (error_number == EINVAL || error_number == ENOSYS) {
    error_number = checked_call(Operation::rename, [&] { return ::link(path_.c_str(), target.c_str()); });
    if (error_number == 0) ::unlink(path_.c_str());
  }
  if (error_number != 0) return io_failure(error_number);
  placed_ = true;
  sync_folder_of(target);
  return {};
}

}  // namespace penwick::platform
