// Clearing the way for a cache database before SQLite opens it.
#include "database/database.hpp"
#include "errors/codes.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"

namespace penwick::database {
namespace {

namespace fs = std::filesystem;

// Leaves an absent entry or a regular file alone and removes anything else, a whole folder
// included; links are not followed, so a link is removed itself and what it leads to is untouched.
std::expected<void, std::string> remove_unless_regular(const fs::path& file) {
  auto kind = platform::entry_kind_if_present(file, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (!*kind || **kind == platform::EntryKind::regular) return {};
  return platform::remove_tree(file);
}

}  // namespace

std::expected<Connection, std::string> open_cache(const fs::path& folder, std::string_view name) {
  auto folder_kind = platform::entry_kind_if_present(folder, platform::Links::no_follow);
  if (!folder_kind) return std::unexpected(folder_kind.error());
  // An absent folder compares unequal to link and goes on to be created.
  if (*folder_kind == platform::EntryKind::link) return std::unexpected(std::string(errors::invalid_path));
  if (auto made = platform::create_folders(folder); !made) return std::unexpected(made.error());
  const fs::path file = folder / std::string(name);
  if (auto cleared = remove_unless_regular(file); !cleared) return std::unexpected(cleared.error());
  // For a file named cache.db these are cache.db-wal, cache.db-shm and cache.db-journal, each
  // cleared the same way before SQLite opens the file.
  for (const std::string_view suffix : journal_suffixes) {
    fs::path journal = file;
    journal += std::string(suffix);
    if (auto cleared = remove_unless_regular(journal); !cleared) return std::unexpected(cleared.error());
  }
  return Connection::open(file);
}

namespace {

// The file at `file`, made when missing.
std::expected<platform::LockFile, std::string> open_lock_file(const fs::path& file) {
  auto opened = platform::LockFile::open_existing(file);
  if (!opened) return std::unexpected(opened.error());
  // An existing file is used as it is; only a missing one is created.
  if (*opened) return std::move(**opened);
  auto created = platform::LockFile::create_new(file);
  if (created) return created;
  // Another holder made it meanwhile: that one is the file to lock.
  auto reopened = platform::LockFile::open_existing(file);
  if (!reopened) return std::unexpected(reopened.error());
  // Still missing after the creation failed: the creation's own error is the one to report.
  if (!*reopened) return std::unexpected(created.error());
  return std::move(**reopened);
}

}  // namespace

std::expected<std::optional<platform::LockFile>, std::string> try_lock_cache_file(const fs::path& folder,
                                                                                 std::string_view name) {
  const fs::path file = folder / std::string(name);
  // Cleared first, as open_cache does, so the lock is taken on a regular file or on one made here.
  if (auto cleared = remove_unless_regular(file); !cleared) return std::unexpected(cleared.error());
  auto opened = open_lock_file(file);
  if (!opened) return std::unexpected(opened.error());
  // With no_wait, a lock held elsewhere becomes an empty optional at once instead of a wait.
  auto locked = opened->lock_exclusive(platform::LockWait::no_wait);
  if (!locked) return std::unexpected(locked.error());
  if (*locked == platform::LockAttempt::held_elsewhere) return std::optional<platform::LockFile>();
  return std::optional<platform::LockFile>(std::move(*opened));
}

}  // namespace penwick::database
