// Linux implementation of file metadata.
#include <sys/stat.h>

#include "platform/metadata.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {

namespace {

// Both overloads come here with a C string. stat follows links, and a failure, injected or real,
// becomes the I/O error text for its errno.
std::expected<FileMetadata, std::string> metadata_of(const char* path) {
  struct stat status {};
  const int error_number = checked_call(Operation::read, [&] { return ::stat(path, &status); });
  if (error_number != 0) return io_failure(error_number);
  // The length and the nanosecond last-write time are taken straight from the stat record.
  return FileMetadata{
      .size = static_cast<std::uint64_t>(status.st_size),
      .modified = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
  };
}

}  // namespace

std::expected<FileMetadata, std::string> file_metadata(const fs::path& path) { return metadata_of(path.c_str()); }

std::expected<FileMetadata, std::string> file_metadata(const std::string& path) { return metadata_of(path.c_str()); }

}  // namespace penwick::platform
