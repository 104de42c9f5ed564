// The library's locks, which every process of the program respects (the
// window, the command-line caller, a second window): without them two
// processes that load, change and save one file can each overwrite the
// other's change, or both answer success for edits of one revision.
//
// In the order a thread takes them (platform/folder_lock.hpp):
//   1. the workspace file's lock, on the application folder: every load,
//      change and save of the workspace file;
//   2. root locks, on a root's folder: the whole of every operation that
//      changes what the root holds or its manifest (creating, moving,
//      trashing, restoring, purging, tags, ideas, typesetting, tidying,
//      finishing an interrupted trash operation), and a document's save;
//      an operation on two roots takes both at once;
//   3. the write lock on a file's folder, held by `files` from a
//      replacement's revision re-check to its rename.
// A purge also holds its record's lock (trash), which sits between 2 and 3.
// Every lock is waited for at most a few seconds ("LIBRARY_BUSY"), and none
// is ever held while a native dialog is open: commands open their dialogs
// before they take a lock.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "library/workspace.hpp"
#include "outline_store/root_context.hpp"
#include "platform/folder_lock.hpp"

namespace penwick::library {

// Takes the workspace file's lock, then, when the file changed since this
// process last read or wrote it, brings `workspace.settings` up to the file,
// so that a change made meanwhile by another process (a folder it mounted) is
// kept by the change this one saves: new mounts are
// recorded by whether their folder is there, mounts gone lose their record, a
// library moved elsewhere gets its index folder and an empty title cache.
// Errors: "LIBRARY_BUSY"; the I/O error text of reading the file;
// `config_invalid` for a file that is no valid settings (left untouched).
[[nodiscard]] std::expected<platform::FolderLock, std::string> lock_workspace_file(Workspace& workspace);

// The root's lock. "LIBRARY_BUSY", or the I/O error text of a folder that
// cannot be opened.
[[nodiscard]] std::expected<platform::FolderLock, std::string> lock_root(const outline_store::RootContext& root);

// The locks of the roots named by `ids`, taken together, each waited for as
// `waiting` says. An id that names no root, or a root recorded unreachable,
// is passed over: the operation answers that error in its own order of
// checks.
[[nodiscard]] std::expected<std::vector<platform::FolderLock>, std::string> lock_roots(
    const Workspace& workspace, std::initializer_list<std::string_view> ids,
    platform::LockWaiting waiting = platform::LockWaiting::bounded);

}  // namespace penwick::library
