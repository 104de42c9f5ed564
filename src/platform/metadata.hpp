// What showing a folder of documents needs beyond the names: a file's length
// and last-write time, and the first bytes of a file, which hold its
// title. Every failure is the I/O error text (errors::io_error_text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "platform/file_system.hpp"

namespace penwick::platform {

// A last-write time as the file system keeps it, to the nanosecond: only ever
// compared with another reading of the same file.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

struct FileMetadata {
  std::uint64_t size = 0;
  FileTime modified;
};

// Of what `path` leads to, links followed. Injection kind: read.
[[nodiscard]] std::expected<FileMetadata, std::string> file_metadata(const fs::path& path);
// The same for a path kept as text: a search stats thousands of documents,
// and making a fs::path of each allocates its components.
[[nodiscard]] std::expected<FileMetadata, std::string> file_metadata(const std::string& path);

}  // namespace penwick::platform
