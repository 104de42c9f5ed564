// Linux implementation of the random-access file.
#include <unistd.h>

#include <utility>

#include "platform/random_access_file.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {

// Opens the path following a final symbolic link, then hands the descriptor and size that
// open_regular_file found to the object, which closes the descriptor when destroyed; an open
// failure becomes io_failure's text.
std::expected<RandomAccessFile, std::string> RandomAccessFile::open(const std::filesystem::path& path) {
  auto opened = open_regular_file(path, FinalLink::follow);
  if (!opened) return io_failure(opened.error());
  return RandomAccessFile(opened->descriptor, opened->size);
}

// The moved-from object gets -1, so its destructor closes nothing.
RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), size_(other.size_) {}

RandomAccessFile::~RandomAccessFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool RandomAccessFile::read_at(std::uint64_t offset, std::span<unsigned char> buffer) const {
  std::size_t filled = 0;
  // pread may return fewer bytes than asked, so the loop reads on at offset + filled. Example: a
  // 10-byte file with offset 8 and a 4-byte buffer gets 2 bytes, then 0, which means end of file,
  // so the result is false.
  while (filled < buffer.size()) {
    const ssize_t got =
        ::pread(descriptor_, buffer.data() + filled, buffer.size() - filled, static_cast<off_t>(offset + filled));
    // A signal interrupted the read before any bytes arrived, so it is simply retried.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace penwick::platform
