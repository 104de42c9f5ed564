// Folder-level operations of the Linux layer: listing, creating, renaming
// without replacing, removing, copying a file and canonical paths. Every
// failure is the I/O error text (errors::io_error_text) unless the function
// says otherwise; each operation passes through the failure-injection seam
// under the kind named beside it.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.hpp"

namespace penwick::platform {

struct FolderEntry {
  // The name's bytes as the file system holds them: callers that show names
  // decide what to do with names that are not valid UTF-8.
  std::string name;
  // As seen without following a link.
  EntryKind kind = EntryKind::other;
};

// Every entry of `folder` but "." and "..", in the order the system lists
// them. An entry that disappears while it is being looked at is left out.
// Injection kind: read.
[[nodiscard]] std::expected<std::vector<FolderEntry>, std::string> list_folder(const fs::path& folder);

// Whether the file system finds an entry of `folder` only by its name's exact
// bytes, as the listing gives them: a folder on a file system known to do so
// and not marked to fold case. False for FAT, network and other file systems
// that may match a name in another case, and whenever it cannot be told.
[[nodiscard]] bool finds_names_by_exact_bytes(const fs::path& folder);

// Creates one folder; fails when anything exists at `path` or its parent is
// missing. Injection kind: create_folder.
[[nodiscard]] std::expected<void, std::string> create_folder(const fs::path& path);

// Creates `path` and any missing parents; a folder that exists already (or a
// link to one) is fine. Injection kind: create_folder, once per folder made.
[[nodiscard]] std::expected<void, std::string> create_folders(const fs::path& path);

enum class Renamed { done, target_exists };

// Renames a file, link or folder to `to` only while nothing, not even a
// dangling link, exists there; `target_exists` means nothing moved. Where the
// file system cannot refuse to replace, a file is moved by a hard link and
// the removal of its old name, and a folder by a plain rename after checking
// that `to` is free (an empty folder made there in between would be
// replaced). Injection kind: rename.
[[nodiscard]] std::expected<Renamed, std::string> rename_no_replace(const fs::path& from, const fs::path& to);

// Removes a folder that must be empty ("Directory not empty" otherwise).
// Injection kind: remove.
[[nodiscard]] std::expected<void, std::string> remove_empty_folder(const fs::path& path);

// Removes a file or a link (never what it points to). Injection kind: remove.
[[nodiscard]] std::expected<void, std::string> remove_file(const fs::path& path);

// Removes a folder with everything in it, or a file or link alone. Links
// inside are removed, never followed. On failure, what was removed so far
// stays removed. Injection kind: remove, once per entry removed.
[[nodiscard]] std::expected<void, std::string> remove_tree(const fs::path& path);

// Copies the bytes and the permission bits of the regular file `from` to
// `to`, replacing a file there, and syncs the copy so that the caller may
// drop the source afterwards. Neither a final link at either path nor a
// special file at `from` is ever opened (their I/O error texts: too many
// levels of links, or invalid argument). A failed copy may leave a partial
// file at `to`. Injection kind: copy.
[[nodiscard]] std::expected<void, std::string> copy_regular_file(const fs::path& from, const fs::path& to);

// The absolute path with every link, "." and ".." resolved; the path must
// exist. Injection kind: read.
[[nodiscard]] std::expected<fs::path, std::string> canonical_path(const fs::path& path);

}  // namespace penwick::platform
