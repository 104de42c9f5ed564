/*
 * Tests reading file metadata and reading a file in chunks on a temporary folder. Times are set
 * with utimensat to exact seconds and nanoseconds so FileTime can be compared field by field.
 * Chunked reads are checked for stopping when the callback returns false, for reading to the end
 * otherwise, and for refusing FIFOs and folders with EINVAL; missing files and injected read
 * failures must come back as the matching errno message.
 */
#include "platform/metadata.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "support/test_support.hpp"

namespace penwick::platform {
namespace {

using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// Sets both access and modification time; flag 0 follows links, so a link's target gets the time.
void set_modified(const fs::path& path, std::int64_t seconds, std::int64_t nanoseconds) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FileMetadata, GivesLengthAndNanosecondTimeThroughLinks) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.md", "12345");
  set_modified(folder / "a.md", 1700000000, 123456789);
  fs::create_symlink(folder / "a.md", folder / "link.md");

  // The file and a link to it give the same length and time, so file_metadata follows links.
  for (const char* name : {"a.md", "link.md"}) {
    auto metadata = file_metadata(folder / name);
    ASSERT_THAT(metadata, Succeeds());
    EXPECT_EQ(metadata->size, 5u);
    EXPECT_EQ(metadata->modified, (FileTime{1700000000, 123456789}));
  }
  // A time one nanosecond later must compare unequal, which shows nanoseconds are kept.
  set_modified(folder / "a.md", 1700000000, 123456790);
  EXPECT_NE(file_metadata(folder / "a.md")->modified, (FileTime{1700000000, 123456789}));

  EXPECT_THAT(file_metadata(folder / "missing"), FailsWith("No such file or directory (os error 2)"));
  ScopedFailure failure(Operation::read, 1, EIO);
  EXPECT_THAT(file_metadata(folder / "a.md"), FailsWith("Input/output error (os error 5)"));
}

TEST(ReadFileInChunks, StopsWhenToldAndNeverReadsSpecialFiles) {
  constexpr std::size_t chunk_size = 4096;
  testing::TempFolder folder;
  // Two full chunks plus "cd": 4096 + 4096 + 2 = 8194 bytes.
  const std::string bytes = std::string(chunk_size, 'a') + std::string(chunk_size, 'b') + "cd";
  testing::write_bytes(folder / "a.md", bytes);
  std::string read;
  // Returns false once 8192 bytes are in: after the first chunk 4096 < 8192 goes on, after the
  // second 8192 stops, so "cd" is never read.
  auto collect_two = [&](std::string_view chunk) {
    read += chunk;
    return read.size() < 2 * chunk_size;
  };
  EXPECT_THAT(read_file_in_chunks(folder / "a.md", chunk_size, collect_two), Succeeds());
  EXPECT_EQ(read, bytes.substr(0, 2 * chunk_size));

  read.clear();
  EXPECT_THAT(read_file_in_chunks(folder / "a.md", chunk_size, [&](std::string_view chunk) {
    read += chunk;
    return true;
  }), Succeeds());
  EXPECT_EQ(read, bytes);

  // A FIFO without a writer would block an ordinary open or read.
  ASSERT_EQ(::mkfifo((folder / "pipe.md").c_str(), 0644), 0);
  EXPECT_THAT(read_file_in_chunks(folder / "pipe.md", chunk_size, collect_two), FailsWith("Invalid argument (os error 22)"));
  fs::create_directory(folder / "sub");
  // A folder is refused with EINVAL like the FIFO, not read as a file.
  EXPECT_THAT(read_file_in_chunks(folder / "sub", chunk_size, collect_two), FailsWith("Invalid argument (os error 22)"));
  EXPECT_THAT(read_file_in_chunks(folder / "missing", chunk_size, collect_two), FailsWith("No such file or directory (os error 2)"));
  ScopedFailure failure(Operation::read, 1, EIO);
  EXPECT_THAT(read_file_in_chunks(folder / "a.md", chunk_size, collect_two), FailsWith("Input/output error (os error 5)"));
}

}  // namespace
}  // namespace penwick::platform
