// Folders outside the library joined to the workspace as further roots: a
// folder the writer chose, or a peer folder the program made beside the
// library folder (only a peer may be renamed in place). Unmounting takes a
// root out of the workspace and never touches its folder.
//
// These are the only operations that change `settings.external`. Each one
// takes the workspace file's lock first (locks.hpp), which also brings the
// settings up to what other processes saved, so every error below may also be
// one of `lock_workspace_file` ("LIBRARY_BUSY", `config_invalid`). Each one
// that changes the settings saves the workspace file, and when that save
// fails it puts the settings in memory back as they were (and undoes what it
// did on disk) before answering the save's error. Everything here runs while
// the caller holds the workspace lock.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "library/workspace.hpp"
#include "model/records.hpp"

namespace penwick::library {

// A folder that lies inside a root's folder or holds one.
inline constexpr std::string_view overlap = "OVERLAP";
// The library root cannot be unmounted.
inline constexpr std::string_view managed_root_refused = "MANAGED_ROOT";

enum class MountKind { chosen, peer };

// A root's folder as it is compared with other folders: canonical when it can
// be resolved, else as stored.
[[nodiscard]] fs::path comparable_root_path(const fs::path& stored);

// Mounts `folder` under its canonical path and answers the root id. A folder
// that already is a root (the library included, also reached through a link)
// answers that root's id, is recorded reachable again, and nothing is saved.
// Errors: the I/O error text of the canonicalisation; `not_folder`;
// `overlap` when the folder lies inside a root's folder or holds one; the
// save's error (the mount is dropped again).
[[nodiscard]] std::expected<std::string, std::string> mount_folder(Workspace& workspace, const fs::path& folder,
                                                                   MountKind kind);

// Creates the folder `name` (trimmed; "name 2", "name 3", ... when taken)
// beside the library folder and mounts it as a peer; answers its root item.
// Errors: those of `root_path` for the library; "INVALID_PATH" for a library
// folder without a parent; those of `validate_name`; the I/O error text of
// creating the folder; those of `mount_folder` (the new folder is removed
// again while it is empty).
[[nodiscard]] std::expected<model::Item, std::string> create_peer(Workspace& workspace, std::string_view name);

// Renames the folder of the peer root `root` to `name` (trimmed) in its
// parent folder. The root id, its reachability, its index folder and its
// access marker stay. Errors: `root_operation` for anything but a peer; those
// of `root_path` and `validate_name`; "NAME_EXISTS" or the I/O error text of
// the rename; after a failed save the folder is renamed back and the answer
// is the save's error, or the error of renaming back (the folder then keeps
// its new name while the workspace keeps the old path).
[[nodiscard]] std::expected<model::Item, std::string> rename_peer(Workspace& workspace, std::string_view root,
                                                                  std::string_view name);

// Takes the mounted root `root` out of the workspace and deletes its access
// marker; its folder and index folder stay untouched. Errors:
// `managed_root_refused`, "UNKNOWN_ROOT", the save's error (the root kept).
[[nodiscard]] std::expected<void, std::string> unmount_root(Workspace& workspace, std::string_view root);

}  // namespace penwick::library
