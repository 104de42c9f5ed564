// The one place the program uses gzip. Folder tidy keeps the old bytes of
// every document it changes as gzip files, and reads them back to settle a
// tidy that was killed; the stream is the same for the same bytes, since the
// header carries no time and no name.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace penwick::folder_tidy {

// A whole gzip stream (RFC 1952) of `bytes`, deflated at level 1, with the
// bare ten-byte header 1f 8b 08 00 00000000 04 ff: no optional fields,
// modification time 0, extra flags 4 (fastest), operating system 255
// (unknown). Fails only when zlib cannot get its memory ("gzip: " and
// zlib's text).
[[nodiscard]] std::expected<std::string, std::string> gzip_bytes(std::string_view bytes);

// The bytes of `compressed`, which must be exactly one whole gzip stream:
// anything else (a damaged or cut stream, bytes after its end) fails with
// "gzip: " and zlib's text.
[[nodiscard]] std::expected<std::string, std::string> gunzip_bytes(std::string_view compressed);

}  // namespace penwick::folder_tidy
