/*
 * Appends a line to a log through one descriptor opened for appending, and empties the file first
 * once it is past the size limit; any failure just ends the attempt.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

#include "platform/log_file.hpp"

namespace penwick::platform {

void append_log_line(const std::filesystem::path& file, std::string_view line, std::uint64_t empty_above) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) return;
  struct stat status {};
  // O_APPEND makes the write below land at the file's new end after truncation.
  if (::fstat(descriptor, &status) == 0 && static_cast<std::uint64_t>(status.st_size) > empty_above) {
    [[maybe_unused]] const int emptied = ::ftruncate(descriptor, 0);
  }
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t result = ::write(descriptor, line.data() + written, line.size() - written);
    // A failed or zero-length write ends the loop without a retry, which can leave the line partly
    // written.
    if (result <= 0) break;
    written += static_cast<std::size_t>(result);
  }
  ::close(descriptor);
}

std::uint64_t unix_seconds_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace penwick::platform
