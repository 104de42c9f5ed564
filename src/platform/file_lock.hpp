// A file opened for reading and writing that can be locked exclusively, for
// records that must not be worked on by two holders at once (an unfinished
// trash purge). The lock belongs to this open file: another opening of the
// same file, in this process or another, cannot take it meanwhile. Closing
// the file, when the object goes away, releases the lock.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace penwick::platform {

namespace fs = std::filesystem;

enum class LockWait { wait, no_wait };
enum class LockAttempt { locked, held_elsewhere };

class LockFile {
 public:
  // Opens the file at `path` for reading and writing, never through a final
  // link; none when nothing exists there. Injection kind: read.
  [[nodiscard]] static std::expected<std::optional<LockFile>, std::string> open_existing(const fs::path& path);

  // Creates a new empty file for reading and writing; fails ("File exists"
  // I/O text) when anything, a dangling link too, is at `path`. Injection
  // kind: create_file.
  [[nodiscard]] static std::expected<LockFile, std::string> create_new(const fs::path& path);

  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&&) = delete;
  ~LockFile();

  // Takes the exclusive lock. Waiting: returns once the lock is taken. Not
  // waiting: `held_elsewhere` at once when another opening holds it (the
  // would-block case of errors::file_lock_error_text). A failed attempt gives
  // errors::file_lock_error_text(FileLockFailure::io_error).
  [[nodiscard]] std::expected<LockAttempt, std::string> lock_exclusive(LockWait wait);

  // The whole content, read from the start whatever was read or written
  // before; none, without reading it whole, when it holds more than
  // `most_bytes`, which is no record of the kind the caller reads. Injection
  // kind: read.
  [[nodiscard]] std::expected<std::optional<std::string>, std::string> read_all(std::uint64_t most_bytes);

  // Writes all of `bytes` at the current position. Injection kind: write.
  [[nodiscard]] std::expected<void, std::string> write(std::string_view bytes);

  // Flushes the content to the disk. Injection kind: sync.
  [[nodiscard]] std::expected<void, std::string> sync();

 private:
  explicit LockFile(int descriptor) : descriptor_(descriptor) {}

  int descriptor_ = -1;
};

}  // namespace penwick::platform
