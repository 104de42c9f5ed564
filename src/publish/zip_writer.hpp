// A ZIP archive written in memory: every entry raw-deflated at the fastest
// level, with its CRC-32, no folders, extra fields, comments or ZIP64, and
// every time stamp 1 January 1980.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace penwick::publish {

// An archive whose sizes or offsets do not fit the 32-bit fields of ZIP.
inline constexpr std::string_view package_too_large = "The Word document would be larger than 4 GiB";

struct ZipEntry {
  std::string_view name;
  std::string_view bytes;
};

// The archive of `entries` in order, or `package_too_large`, or the I/O
// error text of a compressor failure; nothing partial is answered.
[[nodiscard]] std::expected<std::string, std::string> write_zip(std::span<const ZipEntry> entries);

}  // namespace penwick::publish
