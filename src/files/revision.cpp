/*
 * Computes a file's revision by feeding `text::RevisionHasher` 1 MiB chunks, so a large file is
 * hashed without ever being held whole in memory.
 */
#include "files/files.hpp"
#include "platform/file_system.hpp"
#include "text/revision.hpp"

namespace penwick::files {

std::expected<std::string, std::string> file_revision(const fs::path& path) {
  text::RevisionHasher hasher;
  constexpr std::size_t chunk_size = 1 << 20;
  auto read = platform::read_file_in_chunks(path, chunk_size, [&](std::string_view chunk) {
    hasher.update(chunk);
    return true;
  });
  if (!read) return std::unexpected(read.error());
  return hasher.revision();
}

}  // namespace penwick::files
