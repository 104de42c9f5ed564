#include "platform/folder_lock.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "support/test_support.hpp"

namespace penwick::platform {
namespace {

using namespace std::chrono_literals;
using testing::FailsWith;
using testing::Succeeds;

// Waits short for a busy lock during the test.
class FolderLockTest : public ::testing::Test {
 protected:
  FolderLockTest() { set_lock_wait(200ms); }
  ~FolderLockTest() override { set_lock_wait(default_lock_wait); }

  testing::TempFolder folder;
};

// A child process that takes the lock on `folder`, says so through a pipe
// and then waits to be killed.
pid_t holder_process(const fs::path& folder) {
  int ready[2];
  EXPECT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    auto lock = FolderLock::take(folder, LockRank::root);
    const char held = lock && lock->holds() ? 'y' : 'n';
    (void)::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  char held = 0;
  EXPECT_EQ(::read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  ::close(ready[0]);
  ::close(ready[1]);
  return child;
}

TEST_F(FolderLockTest, AnotherProcessWaitsBoundedlyAndAKilledHolderLetsGo) {
  const pid_t holder = holder_process(folder.path());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THAT(FolderLock::take(folder.path(), LockRank::root), FailsWith("LIBRARY_BUSY"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  auto lock = FolderLock::take(folder.path(), LockRank::root);
  ASSERT_THAT(lock, Succeeds());
  EXPECT_TRUE(lock->holds());
}

TEST_F(FolderLockTest, TheHoldingThreadTakesItAgainWhileOtherThreadsWait) {
  auto outer = FolderLock::take(folder.path(), LockRank::root);
  ASSERT_THAT(outer, Succeeds());
  {
    // Through a link too: the folder is the same.
    fs::create_directory_symlink(folder.path(), folder / "link");
    auto inner = FolderLock::take(folder / "link", LockRank::write);
    ASSERT_THAT(inner, Succeeds());
    EXPECT_TRUE(inner->holds());
  }
  std::expected<FolderLock, std::string> elsewhere;
  std::thread([&] { elsewhere = FolderLock::take(folder.path(), LockRank::root); }).join();
  EXPECT_THAT(elsewhere, FailsWith("LIBRARY_BUSY"));

  // Released with its last hold.
  *outer = FolderLock();
  std::thread([&] {
    auto taken = FolderLock::take(folder.path(), LockRank::root);
    EXPECT_TRUE(taken && taken->holds());
  }).join();
}

TEST_F(FolderLockTest, NothingToLockIsNoError) {
  auto missing = FolderLock::take(folder / "missing", LockRank::root);
  ASSERT_THAT(missing, Succeeds());
  EXPECT_FALSE(missing->holds());
  testing::write_bytes(folder / "file", "");
  auto file = FolderLock::take(folder / "file", LockRank::root);
  ASSERT_THAT(file, Succeeds());
  EXPECT_FALSE(file->holds());
}

// Two threads that name the same two folders in opposite orders still take
// them in one order, so neither ever waits for the other in a circle.
TEST_F(FolderLockTest, LocksOfOneRankAreTakenInOneOrder) {
  set_lock_wait(5s);
  fs::create_directory(folder / "a");
  fs::create_directory(folder / "b");
  const fs::path forward[] = {folder / "a", folder / "b"};
  const fs::path backward[] = {folder / "b", folder / "a"};
  const auto take_often = [](std::span<const fs::path> folders) {
    for (int round = 0; round < 300; ++round) {
      auto locks = take_folder_locks(folders, LockRank::root);
      ASSERT_THAT(locks, Succeeds());
    }
  };
  std::thread one(take_often, std::span<const fs::path>(forward));
  std::thread two(take_often, std::span<const fs::path>(backward));
  one.join();
  two.join();
}

}  // namespace
}  // namespace penwick::platform
