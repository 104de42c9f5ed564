// The writer state: what the library commands share across calls, three
// members each behind its own lock: the paths of the last file drop, the
// loaded workspace (empty until the first command that needs it loads it),
// and the ring of the two documents read last, which saves edit.
//
// Lock discipline: a command takes the workspace lock through
// `with_workspace` only; no command holds two locks of the writer state at
// once. A task that throws while holding a lock leaves it poisoned, and
// every later user gets "poisoned lock: another task failed inside".
#pragma once

#include <concepts>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "library/workspace.hpp"
#include "model/records.hpp"
#include "offsets/offsets.hpp"
#include "platform/guarded.hpp"

namespace penwick::ipc {

namespace fs = std::filesystem;

// Where the workspace is loaded from. Either folder may be an error (a
// folder the system cannot name), which is answered when a load needs it.
struct WorkspaceFolders {
  std::expected<fs::path, std::string> app_folder;
  std::expected<fs::path, std::string> default_library;
};

// The user's application folder and "Penwick/文稿箱" below the user's
// documents folder, or the error of finding either.
[[nodiscard]] WorkspaceFolders user_workspace_folders();

// A document as it was read or last saved: the bytes the next save edits.
struct RecentDocument {
  std::string root;
  std::string rel;
  std::string revision;
  std::string bytes;
  offsets::OffsetMap offsets;
};

// At most `recent_capacity` documents, oldest first, one entry per document.
using RecentDocuments = std::deque<RecentDocument>;
inline constexpr std::size_t recent_capacity = 2;

struct Writer {
  explicit Writer(WorkspaceFolders folders) : folders(std::move(folders)) {}

  const WorkspaceFolders folders;
  platform::Guarded<std::vector<fs::path>> dropped;
  platform::Guarded<std::optional<library::Workspace>> loaded_workspace;
  platform::Guarded<RecentDocuments> recent;
};

// Loads the workspace into `slot` when it holds none: an unknown folder's
// error, or the errors of `load_workspace`, with `slot` left empty so that the
// next call tries again. A loaded workspace first settles what killed runs
// left half done (interrupted_work.hpp). The caller holds the workspace lock.
[[nodiscard]] std::expected<void, std::string> load_if_empty(const WorkspaceFolders& folders,
                                                             std::optional<library::Workspace>& slot);

// Runs `work(Workspace&)`, which answers a std::expected<T, std::string>,
// under the workspace lock, loading the workspace first when it is not loaded
// yet; the lock error or the load error otherwise. An exception from `work`
// passes through and poisons the lock.
template <typename Work>
  requires std::invocable<Work, library::Workspace&>
[[nodiscard]] std::invoke_result_t<Work, library::Workspace&> with_workspace(Writer& writer, Work&& work) {
  auto guard = writer.loaded_workspace.lock();
  if (!guard) return std::unexpected(guard.error());
  std::optional<library::Workspace>& slot = **guard;
  if (auto loaded = load_if_empty(writer.folders, slot); !loaded) return std::unexpected(loaded.error());
  return std::invoke(std::forward<Work>(work), *slot);
}

// The entry's absolute path, for a document command that reads or writes the
// file after the lock is released: the errors of `with_workspace` and of
// `library::resolve_item`, unchanged.
[[nodiscard]] std::expected<fs::path, std::string> resolve_command_item(Writer& writer, const model::Item& item);

}  // namespace penwick::ipc
