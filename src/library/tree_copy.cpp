// Copying a file or folder tree that holds nothing but files and folders, and
// the rename that never replaces an existing entry.
#include "files/files.hpp"
#include "library/names.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "text/revision.hpp"

namespace penwick::library {
namespace {

using platform::EntryKind;

// The copy is compared with its source read again from disk: a writer that
// changed the source meanwhile must not see its change silently dropped.
std::expected<void, std::string> copy_verified_file(const fs::path& source, const fs::path& destination) {
  if (auto copied = platform::copy_regular_file(source, destination); !copied) return copied;
  auto source_bytes = platform::read_file(source);
  if (!source_bytes) return std::unexpected(source_bytes.error());
  auto copy_bytes = platform::read_file(destination);
  if (!copy_bytes) return std::unexpected(copy_bytes.error());
  if (text::content_revision(*source_bytes) != text::content_revision(*copy_bytes)) {
    return std::unexpected(std::string(files::conflict));
  }
  return {};
}

std::expected<void, std::string> copy_folder(const fs::path& source, const fs::path& destination) {
  if (auto created = platform::create_folder(destination); !created) return created;
  auto entries = platform::list_folder(source);
  if (!entries) return std::unexpected(entries.error());
  for (const platform::FolderEntry& entry : *entries) {
    if (auto copied = copy_tree(source / entry.name, destination / entry.name); !copied) return copied;
  }
  return {};
}

}  // namespace

std::expected<void, std::string> copy_tree(const fs::path& source, const fs::path& destination) {
  auto kind = platform::entry_kind(source, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  switch (*kind) {
    case EntryKind::folder:
      return copy_folder(source, destination);
    case EntryKind::regular:
      return copy_verified_file(source, destination);
    case EntryKind::link:
    case EntryKind::other:
      // A FIFO or device would hang or never end the copy; it is refused like
      // a link.
      break;
  }
  return std::unexpected(std::string(unsupported_link));
}

std::expected<void, std::string> rename_no_clobber(const fs::path& from, const fs::path& to) {
  if (platform::entry_kind(to, platform::Links::follow)) return std::unexpected(std::string(name_exists));
  auto renamed = platform::rename_no_replace(from, to);
  if (!renamed) return std::unexpected(renamed.error());
  if (*renamed == platform::Renamed::target_exists) return std::unexpected(std::string(name_exists));
  return {};
}

}  // namespace penwick::library
