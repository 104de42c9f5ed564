/*
 * Finds entries in the embedded table, decompressing the bytes anew on every look-up, and gathers
 * the script hashes for the policy of a page.
 */
#include "main/embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace penwick::main {

std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t decoded = size;
  // `decoded` goes in as the buffer's capacity and comes back as the number of bytes written.
  // Anything but success with exactly `size` bytes is a failure.
  const auto result = BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded,
                                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != size) return std::nullopt;
  return bytes;
}

std::optional<std::string> EmbeddedFiles::look_up(std::string_view key) const {
  const auto found = std::ranges::find(files_, key, &EmbeddedFile::key);
  if (found == files_.end()) return std::nullopt;
  return brotli_decompress(found->compressed, found->size);
}

std::vector<std::string_view> EmbeddedFiles::hashes_for_page(std::string_view key) const {
  // The shared hashes come first; a key with no page entry gets only those.
  std::vector<std::string_view> hashes(script_hashes_.begin(), script_hashes_.end());
  const auto page = std::ranges::find(page_hashes_, key, &PageHashes::key);
  if (page != page_hashes_.end()) hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  return hashes;
}

}  // namespace penwick::main
