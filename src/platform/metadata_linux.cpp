// Linux implementation of file metadata and of reading a file's start.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/metadata.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {
namespace {

// Returns 0 or the errno.
int read_pieces(int descriptor, const std::function<bool(std::string_view)>& consume) {
  char piece[file_start_piece];
  for (;;) {
    const ssize_t got = ::read(descriptor, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0 || !consume(std::string_view(piece, static_cast<std::size_t>(got)))) return 0;
  }
}

}  // namespace

std::expected<FileMetadata, std::string> file_metadata(const fs::path& path) {
  struct stat status {};
  const int error_number = checked_call(Operation::read, [&] { return ::stat(path.c_str(), &status); });
  if (error_number != 0) return io_failure(error_number);
  return FileMetadata{
      .size = static_cast<std::uint64_t>(status.st_size),
      .modified = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
  };
}

std::expected<void, std::string> read_file_start(const fs::path& path,
                                                 const std::function<bool(std::string_view)>& consume) {
  auto opened = open_regular_file(path, FinalLink::follow);
  if (!opened) return io_failure(opened.error());
  const int error_number = read_pieces(opened->descriptor, consume);
  ::close(opened->descriptor);
  if (error_number != 0) return io_failure(error_number);
  return {};
}

}  // namespace penwick::platform
