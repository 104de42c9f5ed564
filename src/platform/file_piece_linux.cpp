// Linux implementation of reading a piece of a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_piece.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {
namespace {

// Fills `piece.bytes` from `offset` until it holds `max_bytes` or the file
// ends; returns 0 or the errno.
int read_from(int descriptor, std::uint64_t offset, std::size_t max_bytes, FilePiece& piece) {
  piece.bytes.resize(max_bytes);
  std::size_t filled = 0;
  while (filled < max_bytes) {
    const ssize_t got = ::pread(descriptor, piece.bytes.data() + filled, max_bytes - filled,
                                static_cast<off_t>(offset + filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  piece.bytes.resize(filled);
  return 0;
}

}  // namespace

std::expected<FilePiece, std::string> read_file_piece(const fs::path& path, std::uint64_t offset,
                                                      std::size_t max_bytes) {
  int descriptor = -1;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  int error_number = checked_call(Operation::read, [&] {
    descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    return descriptor;
  });
  if (error_number != 0) return io_failure(error_number);
  FilePiece piece;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    error_number = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error_number = EINVAL;
  } else {
    piece.file_size = static_cast<std::uint64_t>(status.st_size);
    if (offset < piece.file_size) error_number = read_from(descriptor, offset, max_bytes, piece);
  }
  ::close(descriptor);
  if (error_number != 0) return io_failure(error_number);
  return piece;
}

}  // namespace penwick::platform
