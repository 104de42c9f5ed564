// Linux implementation of the lockable file: flock, not fcntl. fcntl locks
// belong to the process, so a second opening in the same process would share
// them and closing any descriptor of the file would drop them; flock locks
// belong to the open file description.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/file_lock.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {

std::expected<std::optional<LockFile>, std::string> LockFile::open_existing(const fs::path& path) {
  int descriptor = -1;
  const int error_number = checked_call(Operation::read, [&] {
    descriptor = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    return descriptor;
  });
  // Only ENOENT means nothing is there, and it gives an empty optional rather than an error.
  if (error_number == ENOENT) return std::optional<LockFile>();
  if (error_number != 0) return io_failure(error_number);
  return std::optional<LockFile>(LockFile(descriptor));
}

std::expected<LockFile, std::string> LockFile::create_new(const fs::path& path) {
  int descriptor = -1;
  const int error_number = checked_call(Operation::create_file, [&] {
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return descriptor;
  });
  if (error_number != 0) return io_failure(error_number);
  sync_folder_of(path);
  return LockFile(descriptor);
}

// Setting the source to -1 keeps its destructor from closing the descriptor, so the lock stays
// with the new object.
LockFile::LockFile(LockFile&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }

LockFile::~LockFile() {
  // Closing the last descriptor of the open file description releases the lock.
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::expected<LockAttempt, std::string> LockFile::lock_exclusive(LockWait wait) {
  // With LOCK_NB, a lock held by another opening fails with EWOULDBLOCK instead of waiting.
  const int operation = wait == LockWait::wait ? LOCK_EX : LOCK_EX | LOCK_NB;
  int result;
  do {
    result = ::flock(descriptor_, operation);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return LockAttempt::locked;
  if (errno == EWOULDBLOCK) return LockAttempt::held_elsewhere;
  return std::unexpected(errors::file_lock_error_text(errors::FileLockFailure::io_error));
}

std::expected<std::optional<std::string>, std::string> LockFile::read_all(std::uint64_t most_bytes) {
  // The pread loop below does not pass through checked_call, so the injected read failure is taken
  // here, once per call.
  if (auto injected = take_injected_failure(Operation::read)) return io_failure(*injected);
  std::string bytes;
  char chunk[8192];
  for (;;) {
    // pread at the count read so far always starts from offset 0 and leaves the file position that
    // write uses untouched.
    const ssize_t got = ::pread(descriptor_, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return io_failure(errno);
    if (got == 0) return std::optional<std::string>(std::move(bytes));
    // The bound is checked before appending. For example, with most_bytes 10000, the second
    // 8192-byte chunk would make 16384, so none is returned.
    if (bytes.size() + static_cast<std::size_t>(got) > most_bytes) return std::optional<std::string>();
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

std::expected<void, std::string> LockFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = 0;
    const int error_number = checked_call(Operation::write, [&] {
      written = ::write(descriptor_, bytes.data(), bytes.size());
      // checked_call only sees -1 or 0; a short write returns its count, and the loop writes the
      // rest.
      return static_cast<int>(written < 0 ? -1 : 0);
    });
    if (error_number != 0) return io_failure(error_number);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<void, std::string> LockFile::sync() {
  const int error_number = checked_call(Operation::sync, [&] { return ::fsync(descriptor_); });
  if (error_number != 0) return io_failure(error_number);
  return {};
}

}  // namespace penwick::platform
