// Linux implementation of the folder operations. Sections: descriptors and
// folder reading; listing and creating; renaming without replacing; removing;
// copying a file; canonical paths.
//
// Walks work on descriptors opened with O_NOFOLLOW, so a folder swapped for a
// link while a tree is removed can never lead the walk outside the tree.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/folders.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {
namespace {

// ---- Descriptors and folder reading ----

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  [[nodiscard]] int get() const { return descriptor_; }
  [[nodiscard]] bool is_open() const { return descriptor_ >= 0; }

 private:
  int descriptor_;
};

// Opens with `flags`; the descriptor, or -1 with the errno in `error_number`.
int open_checked(Operation operation, const char* path, int flags, int& error_number) {
  int descriptor = -1;
  error_number = checked_call(operation, [&] {
    descriptor = ::open(path, flags | O_CLOEXEC);
    return descriptor;
  });
  return error_number == 0 ? descriptor : -1;
}

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISLNK(mode)) return EntryKind::link;
  if (S_ISDIR(mode)) return EntryKind::folder;
  if (S_ISREG(mode)) return EntryKind::regular;
  return EntryKind::other;
}

// The kind from the listing itself when the file system reports it; else a
// look at the entry without following it. Empty when the entry vanished.
std::expected<std::optional<EntryKind>, int> kind_of_entry(int folder, const dirent& entry) {
  switch (entry.d_type) {
    case DT_LNK: return EntryKind::link;
    case DT_DIR: return EntryKind::folder;
    case DT_REG: return EntryKind::regular;
    case DT_UNKNOWN: break;
    default: return EntryKind::other;
  }
  struct stat status {};
  if (::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) return kind_of_mode(status.st_mode);
  if (errno == ENOENT) return std::nullopt;
  return std::unexpected(errno);
}

}  // namespace

std::expected<std::vector<FolderEntry>, int> entries_of(int folder) {
  const int own_copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (own_copy < 0) return std::unexpected(errno);
  std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(own_copy), ::closedir);
  if (!stream) {
    const int error_number = errno;
    ::close(own_copy);
    return std::unexpected(error_number);
  }
  std::vector<FolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream.get());
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    auto kind = kind_of_entry(folder, *entry);
    if (!kind) return std::unexpected(kind.error());
    if (*kind) entries.push_back({std::string(name), **kind});
  }
  if (errno != 0) return std::unexpected(errno);
  return entries;
}

// ---- Listing and creating ----

std::expected<std::vector<FolderEntry>, std::string> list_folder(const fs::path& folder) {
  int error_number = 0;
  const Descriptor descriptor(open_checked(Operation::read, folder.c_str(), O_RDONLY | O_DIRECTORY, error_number));
  if (!descriptor.is_open()) return io_failure(error_number);
  auto entries = entries_of(descriptor.get());
  if (!entries) return io_failure(entries.error());
  return std::move(*entries);
}

bool finds_names_by_exact_bytes(const fs::path& folder) {
  const Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!descriptor.is_open()) return false;
  struct statfs system {};
  if (::fstatfs(descriptor.get(), &system) != 0) return false;
  switch (static_cast<std::uint32_t>(system.f_type)) {
    case EXT4_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC: break;
    default: return false;
  }
  // A folder of ext4, F2FS or tmpfs may be marked to fold case.
  int flags = 0;
  if (::ioctl(descriptor.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  return (static_cast<unsigned>(flags) & FS_CASEFOLD_FL) == 0;
}

std::expected<void, std::string> create_folder(const fs::path& path) {
  const int error_number = checked_call(Operation::create_folder, [&] { return ::mkdir(path.c_str(), 0777); });
  if (error_number != 0) return io_failure(error_number);
  return {};
}

std::expected<void, std::string> create_folders(const fs::path& path) {
  int error_number = checked_call(Operation::create_folder, [&] { return ::mkdir(path.c_str(), 0777); });
  if (error_number == ENOENT) {
    const fs::path parent = path.parent_path();
    if (parent.empty() || parent == path) return io_failure(ENOENT);
    if (auto made = create_folders(parent); !made) return made;
    error_number = checked_call(Operation::create_folder, [&] { return ::mkdir(path.c_str(), 0777); });
  }
  if (error_number == EEXIST) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return {};
  }
  if (error_number != 0) return io_failure(error_number);
  return {};
}

// ---- Renaming without replacing ----

namespace {

// For file systems that do not know RENAME_NOREPLACE. A hard link refuses an
// existing name as the flag would; folders cannot be hard-linked, so they get
// a check and a plain rename. Returns 0 or the errno.
int rename_without_flag(const fs::path& from, const fs::path& to) {
  struct stat status {};
  if (::lstat(from.c_str(), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) {
    if (::lstat(to.c_str(), &status) == 0) return EEXIST;
    return checked_call(Operation::rename, [&] { return ::rename(from.c_str(), to.c_str()); });
  }
  const int error_number = checked_call(Operation::rename, [&] { return ::link(from.c_str(), to.c_str()); });
  if (error_number != 0) return error_number;
  // Two names for one file would look like a copy to the caller: undo the
  // link when the old name cannot go.
  if (::unlink(from.c_str()) != 0) {
    const int unlink_error = errno;
    ::unlink(to.c_str());
    return unlink_error;
  }
  return 0;
}

}  // namespace

std::expected<Renamed, std::string> rename_no_replace(const fs::path& from, const fs::path& to) {
  int error_number = checked_call(Operation::rename, [&] {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  });
  if (error_number == EINVAL || error_number == ENOSYS) error_number = rename_without_flag(from, to);
  if (error_number == EEXIST || error_number == ENOTEMPTY) return Renamed::target_exists;
  if (error_number != 0) return io_failure(error_number);
  sync_folder_of(to);
  if (from.parent_path() != to.parent_path()) sync_folder_of(from);
  return Renamed::done;
}

// ---- Removing ----

std::expected<void, std::string> remove_empty_folder(const fs::path& path) {
  const int error_number = checked_call(Operation::remove, [&] { return ::rmdir(path.c_str()); });
  if (error_number != 0) return io_failure(error_number);
  return {};
}

std::expected<void, std::string> remove_file(const fs::path& path) {
  const int error_number = checked_call(Operation::remove, [&] { return ::unlink(path.c_str()); });
  if (error_number != 0) return io_failure(error_number);
  return {};
}

namespace {

// Empties the open folder, depth first; returns 0 or the errno.
int remove_contents(int folder) {
  auto entries = entries_of(folder);
  if (!entries) return entries.error();
  for (const FolderEntry& entry : *entries) {
    const char* name = entry.name.c_str();
    int flags = 0;
    if (entry.kind == EntryKind::folder) {
      const Descriptor child(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!child.is_open()) return errno;
      if (const int error_number = remove_contents(child.get()); error_number != 0) return error_number;
      flags = AT_REMOVEDIR;
    }
    const int error_number = checked_call(Operation::remove, [&] { return ::unlinkat(folder, name, flags); });
    if (error_number != 0 && error_number != ENOENT) return error_number;
  }
  return 0;
}

}  // namespace

std::expected<void, std::string> remove_tree(const fs::path& path) {
  auto kind = entry_kind(path, Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != EntryKind::folder) return remove_file(path);
  const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.is_open()) return io_failure(errno);
  if (const int error_number = remove_contents(folder.get()); error_number != 0) return io_failure(error_number);
  const int error_number = checked_call(Operation::remove, [&] { return ::rmdir(path.c_str()); });
  if (error_number != 0) return io_failure(error_number);
  return {};
}

// ---- Copying a file ----

namespace {

// Returns 0 or the errno.
int copy_bytes(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t written = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (written < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += written;
    }
  }
}

}  // namespace

std::expected<void, std::string> copy_regular_file(const fs::path& from, const fs::path& to) {
  if (auto injected = take_injected_failure(Operation::copy)) return io_failure(*injected);
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const Descriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!source.is_open()) return io_failure(errno);
  struct stat status {};
  if (::fstat(source.get(), &status) != 0) return io_failure(errno);
  if (!S_ISREG(status.st_mode)) return io_failure(EINVAL);
  const Descriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!target.is_open()) return io_failure(errno);
  if (const int error_number = copy_bytes(source.get(), target.get()); error_number != 0) {
    return io_failure(error_number);
  }
  if (::fchmod(target.get(), status.st_mode & 07777) != 0) return io_failure(errno);
  if (::fsync(target.get()) != 0) return io_failure(errno);
  return {};
}

// ---- Canonical paths ----

std::expected<fs::path, std::string> canonical_path(const fs::path& path) {
  if (auto injected = take_injected_failure(Operation::read)) return io_failure(*injected);
  std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), std::free);
  if (!resolved) return io_failure(errno);
  return fs::path(resolved.get());
}

}  // namespace penwick::platform
