#include "folder_tidy/gzip.hpp"

#include <random>

#include "folder_tidy/tidy_library.hpp"

namespace penwick::folder_tidy {
namespace {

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
    EXPECT_EQ(gunzip_bytes(*compressed), input);
  }
}

TEST(Gzip, OnlyOneWholeStreamReadsBack) {
  const std::string stream = *gzip_bytes("第9章\n");
  std::string damaged = stream;
  damaged[damaged.size() - 5] ^= 1;  // in the CRC-32
  const std::string refused[] = {"", stream.substr(0, 10), stream.substr(0, stream.size() - 1), stream + "x",
                                 damaged, "第9章\n"};
  for (const std::string& bytes : refused) {
    SCOPED_TRACE(bytes.size());
    EXPECT_THAT(gunzip_bytes(bytes), testing::FailsStartingWith("gzip: "));
  }
}

TEST(Gzip, TheSameBytesGiveTheSameStream) { EXPECT_EQ(gzip_bytes("第9章\n"), gzip_bytes("第9章\n")); }

}  // namespace
}  // namespace penwick::folder_tidy
