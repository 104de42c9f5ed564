/*
 * Computes content revisions as the lower-case hex of a 32-byte BLAKE3 digest. `content_revision`
 * hashes a whole buffer in one call. `RevisionHasher` keeps a heap-held hasher that `update` feeds
 * and `revision` reads on demand. Both paths share `hex_digest`, so their output matches.
 */
#include "text/revision.hpp"

#include <blake3.h>

namespace penwick::text {
namespace {

std::string hex_digest(const blake3_hasher& hasher) {
  unsigned char digest[BLAKE3_OUT_LEN];
  // Finalizing reads the hasher without changing it, so `revision` can be asked for again and
  // `update` may continue afterwards.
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

// The hasher's state is about 2 KB, and BLAKE3's header stays out of ours.
struct RevisionHasher::State {
  blake3_hasher hasher;
};

RevisionHasher::RevisionHasher() : state_(std::make_unique<State>()) { blake3_hasher_init(&state_->hasher); }
RevisionHasher::RevisionHasher(RevisionHasher&&) noexcept = default;
RevisionHasher& RevisionHasher::operator=(RevisionHasher&&) noexcept = default;
RevisionHasher::~RevisionHasher() = default;

void RevisionHasher::update(std::string_view bytes) {
  blake3_hasher_update(&state_->hasher, bytes.data(), bytes.size());
}

std::string RevisionHasher::revision() const { return hex_digest(state_->hasher); }

}  // namespace penwick::text
