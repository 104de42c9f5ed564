// Linux implementation of folder locks: flock on a descriptor of the folder.
// flock, not fcntl: fcntl locks belong to the process, so two threads of one
// process would share them, and closing any descriptor of the folder would
// drop them.
//
// flock has no time-out, so a busy lock is tried again after short, growing
// pauses until the wait is over.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <thread>
#include <utility>

#include "errors/codes.hpp"
#include "platform/folder_lock.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {
namespace {

// One lock this thread holds, with the number of FolderLock objects that
// stand for it; the descriptor closes when the last one goes.
struct Held {
  dev_t device;
  ino_t inode;
  LockRank rank;
  int descriptor;
  int holds;
};

thread_local std::vector<Held> held_by_thread;

std::atomic<std::chrono::milliseconds::rep> lock_wait_ms{default_lock_wait.count()};
std::atomic<bool> locks_enabled{true};

Held* find_held(dev_t device, ino_t inode) {
  auto found = std::ranges::find_if(held_by_thread,
                                    [&](const Held& held) { return held.device == device && held.inode == inode; });
  return found == held_by_thread.end() ? nullptr : &*found;
}

// The failures that mean the file system keeps no such locks (some network
// file systems): the work goes on unlocked, as it would with another program.
bool cannot_lock_here(int error_number) {
  return error_number == ENOLCK || error_number == EOPNOTSUPP || error_number == EINVAL || error_number == EBADF;
}

enum class Outcome { locked, busy, unsupported };

// Tries until the lock is taken or the wait is over.
std::expected<Outcome, int> lock_within_wait(int descriptor, LockWaiting waiting) {
  const auto wait = waiting == LockWaiting::bounded ? std::chrono::milliseconds(lock_wait_ms.load())
                                                    : std::chrono::milliseconds(0);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::microseconds(500);
  for (;;) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return Outcome::locked;
    const int error_number = errno;
    if (error_number == EINTR) continue;
    if (cannot_lock_here(error_number)) return Outcome::unsupported;
    if (error_number != EWOULDBLOCK) return std::unexpected(error_number);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return Outcome::busy;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(10'000));
  }
}

}  // namespace

FolderLock::FolderLock(FolderLock&& other) noexcept
    : device_(other.device_), inode_(std::exchange(other.inode_, 0)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    device_ = other.device_;
    inode_ = std::exchange(other.inode_, 0);
  }
  return *this;
}

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
  if (inode_ == 0) return;
  Held* held = find_held(device_, inode_);
  assert(held != nullptr && "a folder lock is released on the thread that took it");
  if (held != nullptr && --held->holds == 0) {
    const int descriptor = held->descriptor;
    ::close(descriptor);
    std::erase_if(held_by_thread, [descriptor](const Held& entry) { return entry.descriptor == descriptor; });
  }
  inode_ = 0;
}

std::expected<FolderLock, std::string> FolderLock::take(const fs::path& folder, LockRank rank,
                                                        LockWaiting waiting) {
  if (!locks_enabled.load()) return FolderLock();
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FolderLock();
    return io_failure(errno);
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const int error_number = errno;
    ::close(descriptor);
    return io_failure(error_number);
  }
  if (Held* held = find_held(status.st_dev, status.st_ino)) {
    ::close(descriptor);
    ++held->holds;
    return FolderLock(status.st_dev, status.st_ino);
  }
  assert(std::ranges::none_of(held_by_thread, [&](const Held& held) { return held.rank > rank; }) &&
         "locks are taken in rank order");

  auto outcome = lock_within_wait(descriptor, waiting);
  if (!outcome || *outcome != Outcome::locked) ::close(descriptor);
  if (!outcome) return io_failure(outcome.error());
  if (*outcome == Outcome::busy) return std::unexpected(std::string(errors::library_busy));
  if (*outcome == Outcome::unsupported) return FolderLock();
  held_by_thread.push_back({status.st_dev, status.st_ino, rank, descriptor, 1});
  return FolderLock(status.st_dev, status.st_ino);
}

std::expected<std::vector<FolderLock>, std::string> take_folder_locks(std::span<const fs::path> folders,
                                                                      LockRank rank, LockWaiting waiting) {
  struct Named {
    dev_t device;
    ino_t inode;
    const fs::path* folder;
  };
  std::vector<Named> ordered;
  for (const fs::path& folder : folders) {
    struct stat status {};
    // A folder that cannot be looked at is taken last: taking it reports why.
    if (::stat(folder.c_str(), &status) != 0) status = {};
    ordered.push_back({status.st_dev, status.st_ino, &folder});
  }
  std::ranges::sort(ordered, [](const Named& a, const Named& b) {
    if (a.inode == 0 || b.inode == 0) return a.inode != 0 && b.inode == 0;
    return std::pair(a.device, a.inode) < std::pair(b.device, b.inode);
  });
  std::vector<FolderLock> locks;
  for (const Named& named : ordered) {
    auto lock = FolderLock::take(*named.folder, rank, waiting);
    if (!lock) return std::unexpected(lock.error());
    locks.push_back(std::move(*lock));
  }
  return locks;
}

void set_lock_wait(std::chrono::milliseconds wait) { lock_wait_ms = wait.count(); }

void set_folder_locks_enabled(bool enabled) { locks_enabled = enabled; }

}  // namespace penwick::platform
