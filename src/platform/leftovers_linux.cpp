// Linux implementation of removing leftovers, and of the hold that every
// temporary file and staging folder keeps on itself: an exclusive flock on its
// own descriptor, which the kernel drops when its maker dies.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "platform/system_call.hpp"

namespace penwick::platform {
namespace {

bool is_random_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

constexpr StagingForm staging_forms[] = {move_staging_form, split_staging_form, migration_staging_form};

bool is_temporary_file(const FolderEntry& entry, Place place) {
  if (entry.kind != EntryKind::regular) return false;
  return has_form(entry.name, temporary_file_form) || has_form(entry.name, export_temporary_form) ||
         (place == Place::programs_folder && has_form(entry.name, earlier_temporary_file_form));
}

// The staging form of the folder `entry`, if it has one.
const StagingForm* staging_form_of(const FolderEntry& entry) {
  if (entry.kind != EntryKind::folder) return nullptr;
  const auto found =
      std::ranges::find_if(staging_forms, [&](const StagingForm& form) { return has_form(entry.name, form); });
  return found == std::end(staging_forms) ? nullptr : &*found;
}

// Removes the entry unless someone holds it, or unless `keep` answers true
// once the entry is locked (so that a maker cannot finish it in between). The
// lock is taken on what was opened, and the name must still lead there when
// it is removed.
void remove_unless_held(const fs::path& path, EntryKind kind,
                        const std::function<bool()>& keep = [] { return false; }) {
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (kind == EntryKind::folder ? O_DIRECTORY : 0);
  const int descriptor = ::open(path.c_str(), flags);
  if (descriptor < 0) return;
  struct stat opened {};
  struct stat named {};
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor, &opened) == 0 &&
      ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
      !keep()) {
    // Removed while locked: a maker that opened it in the meantime finds it
    // gone once it gets the lock (hold_new_entry) and starts afresh.
    (void)(kind == EntryKind::folder ? remove_tree(path) : remove_file(path));
  }
  ::close(descriptor);
}

// Listed past the failure-injection seam: nothing that cleans up may fail an
// operation, so a failure injected here would test nothing. None when the
// folder cannot be read.
std::optional<std::vector<FolderEntry>> listed_past_seam(const fs::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  auto entries = entries_of(descriptor);
  ::close(descriptor);
  if (!entries) return std::nullopt;
  return std::move(*entries);
}

std::vector<FolderEntry> entries_past_seam(const fs::path& folder) {
  return listed_past_seam(folder).value_or(std::vector<FolderEntry>{});
}

// Whether the staging folder `folder` holds nothing but, at most, its form's
// built entry as a file or folder. One that cannot be read holds something.
bool holds_only_built_entry(const fs::path& folder, const StagingForm& form) {
  const auto entries = listed_past_seam(folder);
  return entries && std::ranges::all_of(*entries, [&](const FolderEntry& entry) {
           return entry.name == form.built_entry &&
                  (entry.kind == EntryKind::regular || entry.kind == EntryKind::folder);
         });
}

// Removes `entry` of `folder` when it is a leftover for `place`. A staging
// folder's content is looked at once it is locked, so that nothing can be
// put into it in between by the program.
void remove_if_leftover(const fs::path& folder, const FolderEntry& entry, Place place) {
  const fs::path path = folder / entry.name;
  if (is_temporary_file(entry, place)) return remove_unless_held(path, entry.kind);
  if (const StagingForm* form = staging_form_of(entry)) {
    remove_unless_held(path, entry.kind, [&] { return !holds_only_built_entry(path, *form); });
  }
}

}  // namespace

bool has_form(std::string_view name, const StagingForm& form) {
  if (!name.starts_with(form.prefix) || name.size() != form.prefix.size() + form.random_characters) return false;
  return std::ranges::all_of(name.substr(form.prefix.size()), is_random_character);
}

void remove_leftovers(const fs::path& folder, Place place) {
  for (const FolderEntry& entry : entries_past_seam(folder)) remove_if_leftover(folder, entry, place);
}

void remove_leftover(const fs::path& entry) {
  auto kind = entry_kind(entry, Links::no_follow);
  if (!kind) return;
  remove_if_leftover(entry.parent_path(), {.name = entry.filename().string(), .kind = *kind}, Place::writers_folder);
}

void remove_unfinished(const fs::path& folder, const StagingForm& form, std::string_view finished_name) {
  for (const FolderEntry& entry : entries_past_seam(folder)) {
    if (entry.kind != EntryKind::folder || !has_form(entry.name, form)) continue;
    const fs::path candidate = folder / entry.name;
    const auto finished = [&] {
      auto kind = entry_kind_if_present(candidate / std::string(finished_name), Links::no_follow);
      return !kind || kind->has_value();
    };
    // Finished folders are the many: one look passes them over unopened.
    if (!finished()) remove_unless_held(candidate, EntryKind::folder, finished);
  }
}

void remove_if_abandoned(const fs::path& folder, std::string_view file_name) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
    auto entries = list_folder(folder);
    const bool abandoned = entries && std::ranges::all_of(*entries, [&](const FolderEntry& entry) {
      return entry.name == file_name && entry.kind == EntryKind::regular;
    });
    if (abandoned && (entries->empty() || remove_file(folder / std::string(file_name)))) {
      (void)remove_empty_folder(folder);
    }
  }
  ::close(descriptor);
}

void hold_unnamed_entry(int descriptor) {
  // Nobody else can reach the file yet, so this never waits; where the file
  // system keeps no locks, it goes unheld.
  while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
  }
}

bool hold_new_entry(int descriptor) {
  int result;
  do {
    result = ::flock(descriptor, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  // Where the file system keeps no locks, the entry simply goes unheld.
  if (result != 0) return true;
  struct stat status {};
  return ::fstat(descriptor, &status) != 0 || status.st_nlink > 0;
}

}  // namespace penwick::platform
