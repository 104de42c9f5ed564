// Locks that every process of the program respects: an exclusive advisory
// lock on a folder itself. Nothing is added to the folder, and a holder that
// dies lets go with its last descriptor, so a killed process never blocks the
// next one. Other programs do not see these locks.
//
// Ranks fix the order in which one thread takes locks, so two threads or
// processes can never wait for each other in a circle: the workspace file's
// lock first, then roots, then the folder of a file being replaced. Several
// locks of one rank are taken together, in the order of the folders' identity
// on disk (device, inode), which every process sees alike. A lock the thread
// already holds is held once more rather than taken again, so an operation
// may call another that takes the same lock.
//
// A lock belongs to the thread that took it: it must be released there.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

namespace penwick::platform {

namespace fs = std::filesystem;

enum class LockRank { workspace_file, root, write };
// `at_once`: a lock that another holder keeps is "LIBRARY_BUSY" without waiting.
enum class LockWaiting { bounded, at_once };

// How long a lock is waited for before the answer is "LIBRARY_BUSY".
inline constexpr std::chrono::milliseconds default_lock_wait{10'000};

class FolderLock {
 public:
  // Holds nothing.
  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // The exclusive lock on the folder `folder` leads to (links followed),
  // waited for up to the lock wait (or not at all); "LIBRARY_BUSY" when
  // another holder keeps it longer. Holds nothing, without an error, when no folder is there (the
  // work that follows meets the missing folder itself) or when its file
  // system cannot lock. Other failures give the I/O error text.
  [[nodiscard]] static std::expected<FolderLock, std::string> take(const fs::path& folder, LockRank rank,
                                                                   LockWaiting waiting = LockWaiting::bounded);

  [[nodiscard]] bool holds() const { return inode_ != 0; }

 private:
  FolderLock(dev_t device, ino_t inode) : device_(device), inode_(inode) {}
  void release();

  dev_t device_ = 0;
  ino_t inode_ = 0;  // 0: holds nothing
};

// The locks of `folders`, all of one rank, taken in the fixed order (a
// folder named twice is locked once), each waited for as `waiting` says. The
// first failure releases what was taken and is the answer.
[[nodiscard]] std::expected<std::vector<FolderLock>, std::string> take_folder_locks(
    std::span<const fs::path> folders, LockRank rank, LockWaiting waiting = LockWaiting::bounded);

// Seams for tests and benchmarks; the product keeps the defaults.
void set_lock_wait(std::chrono::milliseconds wait);
void set_folder_locks_enabled(bool enabled);

}  // namespace penwick::platform
