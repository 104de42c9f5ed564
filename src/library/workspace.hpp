// The loaded workspace: where the library lives, which folders are mounted
// beside it, and the only way from a root id or an `Item` to a path on disk.
//
// Every function here runs while the caller holds the workspace lock of the
// writer state; `Workspace` has no lock of its own.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/records.hpp"
#include "model/workspace.hpp"
#include "outline_store/root_context.hpp"
#include "platform/metadata.hpp"

namespace penwick::library {

namespace fs = std::filesystem;

inline constexpr std::string_view managed_root = "managed";
inline constexpr std::string_view access_denied = "ACCESS";
inline constexpr std::string_view unknown_root = "UNKNOWN_ROOT";
inline constexpr std::string_view config_invalid = "CONFIG_INVALID";

inline constexpr std::string_view workspace_file_name = "workspace-v11.json";
// Below the user's Documents folder: the library folder of a first start.
inline constexpr std::string_view default_library_rel = "Penwick/文稿箱";
// The library root's index folder, beside the library folder.
inline constexpr std::string_view library_index_folder_name = ".penwick";

// One cached document title, valid while the file keeps its length and
// last-write time. A fresh entry has no time, so it never matches.
struct TitleEntry {
  std::uint64_t size = UINT64_MAX;
  std::optional<platform::FileTime> modified;
  std::string title;
};

// Title-cache keys are always built the same way (a folder path joined with
// a name), so their bytes can stand for them: hashing beats comparing paths
// component by component on every look-up.
struct PathBytesHash {
  std::size_t operator()(const fs::path& path) const { return std::hash<std::string>{}(path.native()); }
};
struct PathBytesEqual {
  bool operator()(const fs::path& a, const fs::path& b) const { return a.native() == b.native(); }
};
using TitleCache = std::unordered_map<fs::path, TitleEntry, PathBytesHash, PathBytesEqual>;

struct Workspace {
  model::Settings settings;
  fs::path app_folder;
  // The library root's index folder: ".penwick" beside the library folder.
  fs::path index_folder;
  // Keyed by the document's full path; only grows while trees are built.
  TitleCache titles;
  // Root id -> whether its folder was reachable when recorded; false makes
  // the root answer `access_denied` until it is mounted again.
  std::map<std::string, bool, std::less<>> reachable;
  // The revision of the workspace file as this process last read or wrote
  // it (none while there is no file): a file with another one was changed by
  // another process since (locks.hpp).
  std::optional<std::string> file_revision;
};

// Loads the workspace file of `app_folder`, or on a first start (no file)
// creates `default_library` with its parents and writes the file. The library
// root's manifest file is created when missing and its folder-order database
// rewritten; failures of those two are dropped. The file is read and a first
// start's file written under the workspace file's lock (locks.hpp). Errors:
// the I/O error text for the application folder, the file's read (a FIFO or
// device there is refused unread) or the library folder's creation; those of
// `settings_from_bytes` (the file is never overwritten); "INVALID_PATH" for a
// library folder without a parent; "LIBRARY_BUSY"; the first save's error. A
// failed load leaves nothing behind.
[[nodiscard]] std::expected<Workspace, std::string> load_workspace(const fs::path& app_folder,
                                                                   const fs::path& default_library);

// The settings that the bytes of a workspace file hold: `config_invalid`
// unless they are valid settings whose mounts all have ids of the program's
// own form (20 lower-case hexadecimal digits).
[[nodiscard]] std::expected<model::Settings, std::string> settings_from_bytes(std::string_view bytes);

// Writes `settings` (pretty) as the workspace file: a new file when there is
// none, else an atomic replacement of the bytes read just before ("CONFLICT"
// when they change during the save, "READ_ONLY", I/O error texts, or the JSON
// writer's text for a path that is not UTF-8), and records the revision of
// the written bytes as `file_revision`. What killed runs left in the
// application folder goes first (platform/leftovers.hpp). A caller that
// changed the settings holds the workspace file's lock (locks.hpp) from
// before it read them.
[[nodiscard]] std::expected<void, std::string> save_workspace(Workspace& workspace);

// The root's folder as stored; `access_denied` for a root recorded
// unreachable, `unknown_root` for an id that names no root.
[[nodiscard]] std::expected<fs::path, std::string> root_path(const Workspace& workspace, std::string_view id);

// Whether the workspace file as it is on disk now names the root `id` (the
// library root always): another process may have mounted a folder, or taken
// one out, since this one loaded its workspace. No file names only the
// library root. Errors: the I/O error text of the read; those of
// `settings_from_bytes`.
[[nodiscard]] std::expected<bool, std::string> root_in_workspace_file(const Workspace& workspace,
                                                                      std::string_view id);

// The id of every root: the library first, then the mounts in their stored
// order.
[[nodiscard]] std::vector<std::string> root_ids(const Workspace& workspace);

// The root's folder and its index folder (the library's `index_folder`, else
// "indexes/<id>" in the application folder); the errors of `root_path`.
[[nodiscard]] std::expected<outline_store::RootContext, std::string> root_context(const Workspace& workspace,
                                                                                 std::string_view id);

// The stored root folder joined with the item's rel (the root itself for the
// empty rel). Refuses a rel that `validate_rel` refuses, that names a link, or
// whose entry lies outside the root once links are resolved ("INVALID_PATH");
// a missing entry gives the I/O error text; the errors of `root_path`.
[[nodiscard]] std::expected<fs::path, std::string> resolve_item(const Workspace& workspace, const model::Item& item);

// Resolves rels of one root as `resolve_item` does, the root folder's own
// canonical path found once: for the many rels of a manifest.
class RootResolver {
 public:
  // The errors of `root_path` and of finding the root folder's canonical path.
  [[nodiscard]] static std::expected<RootResolver, std::string> of(const Workspace& workspace, std::string_view id);
  [[nodiscard]] std::expected<fs::path, std::string> resolve(std::string_view rel) const;
  // The root folder as stored.
  [[nodiscard]] const fs::path& root() const { return root_; }

 private:
  RootResolver(fs::path root, fs::path canonical_root)
      : root_(std::move(root)), canonical_root_(std::move(canonical_root)) {}
  // Whether no segment of the non-empty `rel` is a link; the I/O error text
  // of the first segment that cannot be looked at.
  [[nodiscard]] std::expected<bool, std::string> passes_no_link(std::string_view rel) const;
  fs::path root_;
  fs::path canonical_root_;
};

// "scope-<id>.bookmark" in the application folder.
[[nodiscard]] fs::path access_marker_path(const fs::path& app_folder, std::string_view id);

// The id of a folder being mounted: the first 20 characters of the revision of
// its canonical path's text (bad UTF-8 sequences read as U+FFFD); while a
// mount already has that id, the first 20 of the revision of the id itself.
[[nodiscard]] std::string mounted_root_id(const fs::path& canonical_folder, std::span<const model::Mount> mounts);

// The folder that holds `path` (a trailing "/" ignored); none for a root
// folder, an empty path or a single relative name.
[[nodiscard]] std::optional<fs::path> parent_folder(const fs::path& path);

// Whether `path` is `base` or lies below it, compared component by component
// ("/a/bc" is not below "/a/b").
[[nodiscard]] bool is_within(const fs::path& path, const fs::path& base);

}  // namespace penwick::library
