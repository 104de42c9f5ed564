// The one place the program uses gzip. Folder tidy keeps the old bytes of
// every document it changes as gzip files, and reads them back to settle a
// tidy that was killed; the stream is the same for the same bytes, since the
// header carries no time and no name.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/files.hpp"

namespace penwick::folder_tidy {

// Begins the text of every failure of the stream itself.
inline constexpr std::string_view gzip_failure_prefix = "gzip: ";

// A whole gzip stream (RFC 1952) of `bytes`, deflated at level 1, with the
// bare ten-byte header 1f 8b 08 00 00000000 04 ff: no optional fields,
// modification time 0, extra flags 4 (fastest), operating system 255
// (unknown). Fails only when zlib cannot get its memory ("gzip: " and
// zlib's text).
[[nodiscard]] std::expected<std::string, std::string> gzip_bytes(std::string_view bytes);

// Unpacks the gzip file at `path` (links followed) as a stream, handing its
// bytes to `consume` as they come (an error from it stops the unpacking and
// is its answer), so that memory stays small whatever the
// stream holds. The file must hold exactly one whole stream: anything else (a
// damaged or cut stream, bytes after its end) fails with "gzip: " and zlib's
// text, and so does a stream that unpacks to more than `most_bytes` (given up
// as soon as it does) or a file larger than any stream of that many bytes
// can be (refused before it is read whole). The I/O error text of reading.
[[nodiscard]] std::expected<void, std::string> gunzip_file(const std::filesystem::path& path,
                                                           std::uint64_t most_bytes, const files::ByteSink& consume);

}  // namespace penwick::folder_tidy
