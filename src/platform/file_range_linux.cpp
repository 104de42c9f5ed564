// Linux implementation of reading a range of a file.
#include <unistd.h>

#include "platform/file_range.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {
namespace {

// Fills `range.bytes` from `offset` until it holds `max_bytes` or the file
// ends; returns 0 or the errno.
int read_from(int descriptor, std::uint64_t offset, std::size_t max_bytes, FileRange& range) {
  range.bytes.resize(max_bytes);
  std::size_t filled = 0;
  while (filled < max_bytes) {
    const ssize_t got = ::pread(descriptor, range.bytes.data() + filled, max_bytes - filled,
                                static_cast<off_t>(offset + filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  range.bytes.resize(filled);
  return 0;
}

}  // namespace

std::expected<FileRange, std::string> read_file_range(const fs::path& path, std::uint64_t offset,
                                                      std::size_t max_bytes) {
  auto opened = open_regular_file(path, FinalLink::refuse);
  if (!opened) return io_failure(opened.error());
  FileRange range;
  range.file_size = opened->size;
  const int error_number = offset < range.file_size ? read_from(opened->descriptor, offset, max_bytes, range) : 0;
  ::close(opened->descriptor);
  if (error_number != 0) return io_failure(error_number);
  return range;
}

}  // namespace penwick::platform
