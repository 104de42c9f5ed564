#include <blake3.h>

#include "files/files.hpp"
#include "platform/file_system.hpp"

namespace penwick::files {

namespace {

std::string hex_digest(const blake3_hasher& hasher) {
  unsigned char digest[BLAKE3_OUT_LEN];
  blake3_hasher_finalize(&hasher, digest, BLAKE3_OUT_LEN);
  static constexpr char hex[] = "0123456789abcdef";
  std::string revision(2 * BLAKE3_OUT_LEN, '0');
  for (std::size_t i = 0; i < BLAKE3_OUT_LEN; ++i) {
    revision[2 * i] = hex[digest[i] >> 4];
    revision[2 * i + 1] = hex[digest[i] & 0x0F];
  }
  return revision;
}

}  // namespace

std::string content_revision(std::string_view bytes) {
  blake3_hasher hasher;
  blake3_hasher_init(&hasher);
  blake3_hasher_update(&hasher, bytes.data(), bytes.size());
  return hex_digest(hasher);
}

std::expected<std::string, std::string> file_revision(const fs::path& path) {
  blake3_hasher hasher;
  blake3_hasher_init(&hasher);
  constexpr std::size_t chunk_size = 1 << 20;
  auto read = platform::read_file_in_chunks(path, chunk_size, [&](std::string_view chunk) {
    blake3_hasher_update(&hasher, chunk.data(), chunk.size());
    return true;
  });
  if (!read) return std::unexpected(read.error());
  return hex_digest(hasher);
}

}  // namespace penwick::files
