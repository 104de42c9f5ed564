#include "folder_tidy/gzip.hpp"

#include <random>

#include "folder_tidy/tidy_library.hpp"

namespace penwick::folder_tidy {
namespace {

// Unpacks `compressed` from a file, allowing `most_bytes`, and answers what
// came out.
std::expected<std::string, std::string> unpack(std::string_view compressed,
                                               std::uint64_t most_bytes = 64 << 20) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "0.gz", compressed);
  std::string out;
  auto unpacked = gunzip_file(folder / "0.gz", most_bytes, [&](std::string_view piece) {
    out += piece;
    return std::expected<void, std::string>();
  });
  if (!unpacked) return std::unexpected(unpacked.error());
  return out;
}

TEST(Gzip, StreamsCarryTheBareHeaderAndGiveBackTheExactBytes) {
  // Empty, short, long and compressible, long and incompressible.
  std::string noise(3 << 20, '\0');
  std::mt19937 generator(7);
  for (char& byte : noise) byte = static_cast<char>(generator());
  const std::string inputs[] = {"", "第1章\r\n", std::string(5 << 20, '\n'), noise};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.size());
    auto compressed = gzip_bytes(input);
    ASSERT_THAT(compressed, testing::Succeeds());
    EXPECT_EQ(compressed->substr(0, gzip_header.size()), gzip_header);
    EXPECT_EQ(gunzip(*compressed), input);
    EXPECT_EQ(unpack(*compressed), input);
  }
}

TEST(Gzip, OnlyOneWholeStreamWithinItsBoundReadsBack) {
  const std::string stream = *gzip_bytes("第9章\n");
  std::string damaged = stream;
  damaged[damaged.size() - 5] ^= 1;  // in the CRC-32
  const std::string refused[] = {"", stream.substr(0, 10), stream.substr(0, stream.size() - 1), stream + "x",
                                 damaged, "第9章\n"};
  for (const std::string& bytes : refused) {
    SCOPED_TRACE(bytes.size());
    EXPECT_THAT(unpack(bytes), testing::FailsStartingWith(gzip_failure_prefix));
  }
  // "第9章\n" is 8 bytes.
  EXPECT_THAT(unpack(stream, 8), testing::Succeeds());
  EXPECT_THAT(unpack(stream, 7), testing::FailsStartingWith(gzip_failure_prefix));
  // A bomb: 64 MiB of zeros from 64 KiB is given up at the bound, and a file
  // larger than any stream of the bound is refused however it begins.
  const std::string bomb = *gzip_bytes(std::string(64 << 20, '\0'));
  EXPECT_THAT(unpack(bomb, 1 << 20), testing::FailsStartingWith(gzip_failure_prefix));
  EXPECT_THAT(unpack(stream + std::string(1 << 20, '\0'), 8), testing::FailsStartingWith(gzip_failure_prefix));
}

TEST(Gzip, AnErrorOfTheReceiverStopsTheUnpacking) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "0.gz", *gzip_bytes(std::string(1 << 20, 'x')));
  int pieces = 0;
  auto unpacked = gunzip_file(folder / "0.gz", 2 << 20, [&](std::string_view) -> std::expected<void, std::string> {
    ++pieces;
    return std::unexpected(std::string("full"));
  });
  EXPECT_THAT(unpacked, testing::FailsWith("full"));
  EXPECT_EQ(pieces, 1);
}

TEST(Gzip, TheSameBytesGiveTheSameStream) { EXPECT_EQ(gzip_bytes("第9章\n"), gzip_bytes("第9章\n")); }

}  // namespace
}  // namespace penwick::folder_tidy
