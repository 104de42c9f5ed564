// A regular file open for reads at any offset, for an engine that pulls the
// parts of a file it needs instead of having it read whole.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace penwick::platform {

class RandomAccessFile {
 public:
  // Follows links; anything but a regular file is refused without being read
  // ("Invalid argument (os error 22)"). Injection kind: read.
  [[nodiscard]] static std::expected<RandomAccessFile, std::string> open(const std::filesystem::path& path);

  RandomAccessFile(RandomAccessFile&& other) noexcept;
  RandomAccessFile& operator=(RandomAccessFile&&) = delete;
  RandomAccessFile(const RandomAccessFile&) = delete;
  ~RandomAccessFile();

  // The length when the file was opened.
  [[nodiscard]] std::uint64_t size() const { return size_; }

  // Fills `buffer` from `offset`; false when the file ends first or a read
  // fails.
  [[nodiscard]] bool read_at(std::uint64_t offset, std::span<unsigned char> buffer) const;

 private:
  RandomAccessFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}

  int descriptor_;
  std::uint64_t size_;
};

}  // namespace penwick::platform
