#include <blake3.h>

#include "files/files.hpp"

namespace penwick::files {

std::string content_revision(std::string_view bytes) {
  blake3_hasher hasher;
  blake3_hasher_init(&hasher);
  blake3_hasher_update(&hasher, bytes.data(), bytes.size());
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

}  // namespace penwick::files
