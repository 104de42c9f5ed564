// One range of a regular file read from a given offset, for paging through a
// file of any size without reading what lies before the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "platform/file_system.hpp"

namespace penwick::platform {

struct FileRange {
  // At most the asked-for count from the offset: fewer only at the file's end.
  std::string bytes;
  // The file's length as the same opening saw it.
  std::uint64_t file_size = 0;
};

// Up to `max_bytes` of the regular file at `path` from `offset` (none when
// the offset lies at or past the end). A final link is never followed ("Too
// many levels of symbolic links" I/O text), and anything but a regular file
// is refused without being read: "Invalid argument (os error 22)".
// Injection kind: read.
[[nodiscard]] std::expected<FileRange, std::string> read_file_range(const fs::path& path, std::uint64_t offset,
                                                                   std::size_t max_bytes);

}  // namespace penwick::platform
