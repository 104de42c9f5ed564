// The interface's files, carried in the program: every file of the page's
// build compressed with Brotli into one read-only table, with the SHA-256
// hashes of its scripts for the content security policy. Nothing is
// decompressed until a request asks for it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace penwick::main {

struct EmbeddedFile {
  std::string_view key;               // "/index.html", "/assets/index-AbCd1234.js"
  std::span<const unsigned char> compressed;
  std::size_t size = 0;               // of the file itself
};

struct PageHashes {
  std::string_view key;                      // an HTML file
  std::span<const std::string_view> hashes;  // of its inline scripts
};

class EmbeddedFiles {
 public:
  EmbeddedFiles(std::span<const EmbeddedFile> files, std::span<const std::string_view> script_hashes,
                std::span<const PageHashes> page_hashes)
      : files_(files), script_hashes_(script_hashes), page_hashes_(page_hashes) {}

  // The file's bytes; none when no entry has the key or its bytes do not
  // decompress.
  [[nodiscard]] std::optional<std::string> look_up(std::string_view key) const;

  // The scripts' hashes, then the page's own inline-script hashes.
  [[nodiscard]] std::vector<std::string_view> hashes_for_page(std::string_view key) const;

  [[nodiscard]] std::span<const EmbeddedFile> files() const { return files_; }

 private:
  std::span<const EmbeddedFile> files_;
  std::span<const std::string_view> script_hashes_;
  std::span<const PageHashes> page_hashes_;
};

// The table this build carries (generated from the page's build).
[[nodiscard]] const EmbeddedFiles& built_in_files();

// Decompresses one Brotli stream of a known size; none when it does not
// decompress to exactly that size.
[[nodiscard]] std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed,
                                                           std::size_t size);

}  // namespace penwick::main
