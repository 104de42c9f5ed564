/*
 * Tests LockFile: open_existing and create_new obtain a handle on a record file, lock_exclusive
 * takes an exclusive lock tied to that opened object, and write, sync and read_all work on its
 * content. A lock held through one opening makes no_wait attempts from other openings report
 * held_elsewhere until the holding object is destroyed, and it follows the object when moved.
 * Injected failures show each call returning the system's error text.
 */
#include "platform/file_lock.hpp"

#include <cerrno>

#include "errors/errors.hpp"
#include "support/test_support.hpp"

namespace penwick::platform {
namespace {

using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// open_existing reports a missing file as a successful empty optional. Here that also counts as a
// test failure, and the caller gets nullopt in either case.
std::optional<LockFile> open_or_fail(const fs::path& path) {
  auto opened = LockFile::open_existing(path);
  EXPECT_THAT(opened, Succeeds());
  EXPECT_TRUE(opened && opened->has_value());
  return opened ? std::move(*opened) : std::nullopt;
}

TEST(LockFile, ASecondOpeningCannotLockWhileTheFirstHoldsTheLock) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "record", "{}");
  std::optional<LockFile> first = open_or_fail(folder / "record");
  std::optional<LockFile> second = open_or_fail(folder / "record");
  ASSERT_TRUE(first && second);

  EXPECT_EQ(first->lock_exclusive(LockWait::no_wait), LockAttempt::locked);
  EXPECT_EQ(second->lock_exclusive(LockWait::no_wait), LockAttempt::held_elsewhere);
  // Taking it again through the holding opening is no conflict.
  EXPECT_EQ(first->lock_exclusive(LockWait::wait), LockAttempt::locked);

  // Destroying the holder releases the lock, so the second opening can now take it and in turn
  // blocks a third.
  first.reset();
  EXPECT_EQ(second->lock_exclusive(LockWait::no_wait), LockAttempt::locked);
  std::optional<LockFile> third = open_or_fail(folder / "record");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->lock_exclusive(LockWait::no_wait), LockAttempt::held_elsewhere);
}

TEST(LockFile, TheLockMovesWithTheObject) {
  testing::TempFolder folder;
  auto created = LockFile::create_new(folder / "record");
  ASSERT_THAT(created, Succeeds());
  ASSERT_EQ(created->lock_exclusive(LockWait::wait), LockAttempt::locked);
  // The lock travels with the moved object, and resetting that new object is what releases it.
  std::optional<LockFile> moved(std::move(*created));
  std::optional<LockFile> other = open_or_fail(folder / "record");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->lock_exclusive(LockWait::no_wait), LockAttempt::held_elsewhere);
  moved.reset();
  EXPECT_EQ(other->lock_exclusive(LockWait::no_wait), LockAttempt::locked);
}

TEST(LockFile, CreatesOnlyNewFilesAndOpensOnlyExistingOnes) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "taken", "old");
  fs::create_symlink(folder / "nowhere", folder / "dangling");
  EXPECT_THAT(LockFile::create_new(folder / "taken"), FailsWith(errors::io_error_text(EEXIST)));
  // create_new refuses any existing name, even a dangling link, and leaves the old content as it
  // was.
  EXPECT_THAT(LockFile::create_new(folder / "dangling"), FailsWith(errors::io_error_text(EEXIST)));
  EXPECT_EQ(testing::read_bytes(folder / "taken"), "old");

  auto missing = LockFile::open_existing(folder / "missing");
  ASSERT_THAT(missing, Succeeds());
  // A missing file is a successful empty result, and open_existing does not create it.
  EXPECT_FALSE(missing->has_value());
  EXPECT_FALSE(fs::exists(folder / "missing"));
  // A link is never followed to the file it names.
  fs::create_symlink(folder / "taken", folder / "link");
  EXPECT_THAT(LockFile::open_existing(folder / "link"), FailsWith(errors::io_error_text(ELOOP)));
}

TEST(LockFile, WritesAndReadsTheWholeContentWhileLocked) {
  testing::TempFolder folder;
  auto created = LockFile::create_new(folder / "record");
  ASSERT_THAT(created, Succeeds());
  ASSERT_EQ(created->lock_exclusive(LockWait::wait), LockAttempt::locked);
  const std::string large(20000, 'x');
  ASSERT_THAT(created->write("{\"a\":\"b\"}"), Succeeds());
  ASSERT_THAT(created->write(large), Succeeds());
  ASSERT_THAT(created->sync(), Succeeds());
  // 9 is the length of {"a":"b"}, so length is the exact size of both writes together.
  const std::uint64_t length = 9 + large.size();
  // read_all(n) returns the content when it fits in n bytes. A longer file gives a successful
  // empty result, as checked below.
  auto content = created->read_all(length);
  ASSERT_THAT(content, Succeeds());
  ASSERT_TRUE(content->has_value());
  EXPECT_EQ(**content, "{\"a\":\"b\"}" + large);
  EXPECT_EQ(testing::read_bytes(folder / "record"), **content);

  std::optional<LockFile> reopened = open_or_fail(folder / "record");
  ASSERT_TRUE(reopened);
  EXPECT_THAT(reopened->read_all(length), ::testing::Optional(*content));
  // One byte more than its reader allows, and it is no record of that kind.
  EXPECT_THAT(reopened->read_all(length - 1), ::testing::Optional(std::optional<std::string>()));
}

TEST(LockFile, ReportsInjectedFailures) {
  testing::TempFolder folder;
  {
    ScopedFailure failure(Operation::create_file, 1, ENOSPC);
    // Only the next file creation fails with ENOSPC, and the check after the scope shows that the
    // failure left no file.
    EXPECT_THAT(LockFile::create_new(folder / "record"), FailsWith(errors::io_error_text(ENOSPC)));
  }
  EXPECT_FALSE(fs::exists(folder / "record"));
  auto created = LockFile::create_new(folder / "record");
  ASSERT_THAT(created, Succeeds());
  {
    ScopedFailure failure(Operation::write, 1, EIO);
    EXPECT_THAT(created->write("x"), FailsWith(errors::io_error_text(EIO)));
  }
  {
    ScopedFailure failure(Operation::sync, 1, EIO);
    EXPECT_THAT(created->sync(), FailsWith(errors::io_error_text(EIO)));
  }
  {
    ScopedFailure failure(Operation::read, 1, EIO);
    EXPECT_THAT(created->read_all(1), FailsWith(errors::io_error_text(EIO)));
  }
  ScopedFailure failure(Operation::read, 1, EACCES);
  // Failing the first read operation is enough to make open_existing report EACCES.
  EXPECT_THAT(LockFile::open_existing(folder / "record"), FailsWith(errors::io_error_text(EACCES)));
}

}  // namespace
}  // namespace penwick::platform
