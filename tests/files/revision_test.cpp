/*
 * Checks that the content revision equals the b3sum tool's digest of the same bytes, and that
 * file_revision of the written file agrees, over pseudo-random inputs of many sizes.
 */
#include <random>

#include "files/files.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::files {
namespace {

TEST(Revision, EqualsB3sumAcrossChunkAndTreeBoundaries) {
  testing::TempFolder folder;
  std::mt19937 generator(7);
  // 1023, 1024 and 1025 straddle BLAKE3's 1024-byte chunk, and the larger sizes span many chunks
  // of its tree. The fixed seed makes the bytes the same on every run.
  for (std::size_t size : {0u, 1u, 1023u, 1024u, 1025u, 2048u, 65537u, 3u << 20}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    testing::write_bytes(folder / "sample", bytes);
    const std::string revision = text::content_revision(bytes);
    EXPECT_EQ(revision, testing::b3sum_of(folder / "sample"));
    EXPECT_EQ(file_revision(folder / "sample"), revision);
    // A revision is the 32-byte digest written as 64 hex digits.
    EXPECT_EQ(revision.size(), 64u);
  }
  EXPECT_EQ(text::content_revision(""), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

}  // namespace
}  // namespace penwick::files
