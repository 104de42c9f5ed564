/*
 * Tests the byte layout that write_zip produces and its size limit. The first test writes two
 * entries, checks the fixed fields of the first local header and of the end record against the ZIP
 * format, and then has unzip read the archive back. The second test maps just over 4 GiB of
 * address space without memory behind it, and expects write_zip to refuse it with
 * package_too_large.
 */
#include "publish/zip_writer.hpp"

#include <sys/mman.h>

#include <gtest/gtest.h>

#include "support/package_files.hpp"

namespace penwick::publish {
namespace {

using testing::PackageFile;

// Reads a little-endian field of 1 to 4 bytes. It goes from the highest byte down, shifting left
// each time; the bytes 50 4B 03 04 give 0x04034b50.
std::uint32_t read_number(std::string_view bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(WriteZip, EntriesInOrderWithFixedHeadersThatUnzipReads) {
  const ZipEntry entries[] = {{"[Content_Types].xml", "hello"}, {"word/empty.xml", ""}};
  const std::string archive = write_zip(entries).value();
  struct Field {
    std::size_t at;
    int width;
    std::uint32_t value;
  };
  // These are the local header's fields by offset: signature, version 20, flags, method 8
  // (deflate), time 0, date 33, the CRC-32 of "hello", uncompressed size 5, name length 19 and
  // extra length 0.
  const Field local[] = {{0, 4, 0x04034b50}, {4, 2, 20}, {6, 2, 0},          {8, 2, 8},
                         {10, 2, 0},         {12, 2, 33}, {14, 4, 0x3610a686}, {22, 4, 5},
                         {26, 2, 19},        {28, 2, 0}};
  for (const Field& field : local) EXPECT_EQ(read_number(archive, field.at, field.width), field.value) << field.at;
  EXPECT_EQ(archive.substr(30, 19), "[Content_Types].xml");

  // With no archive comment, the end-of-central-directory record is the last 22 bytes.
  const std::size_t end = archive.size() - 22;
  EXPECT_EQ(read_number(archive, end, 4), 0x06054b50u);
  EXPECT_EQ(read_number(archive, end + 8, 2), 2u);
  EXPECT_EQ(read_number(archive, end + 10, 2), 2u);
  const std::uint32_t directory_size = read_number(archive, end + 12, 4);
  const std::uint32_t directory_offset = read_number(archive, end + 16, 4);
  // The central directory must sit directly before the end record.
  EXPECT_EQ(directory_offset + directory_size, end);
  EXPECT_EQ(read_number(archive, directory_offset, 4), 0x02014b50u);
  EXPECT_EQ(read_number(archive, directory_offset + 42, 4), 0u);  // the first entry's local header

  const PackageFile file(archive);
  EXPECT_TRUE(file.passes_unzip_test());
  EXPECT_EQ(file.part("[Content_Types].xml"), "hello");
}

TEST(WriteZip, RefusesAnEntryBeyondFourGibibytesWithoutReadingIt) {
  // One byte past 2^32, the smallest size that a 32-bit ZIP size field cannot hold.
  const std::size_t size = (std::size_t{1} << 32) + 1;
  // Address space only: the writer must refuse before touching a page.
  void* region = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  const ZipEntry entries[] = {{"huge.xml", std::string_view(static_cast<const char*>(region), size)}};
  EXPECT_EQ(write_zip(entries), std::unexpected(std::string(package_too_large)));
  ::munmap(region, size);
}

}  // namespace
}  // namespace penwick::publish
