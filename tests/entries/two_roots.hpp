// A small library for the entry tests: the library root ("managed") and one
// mounted root ("peer") in a folder of the test's, with their manifests at
// hand and snapshots of everything a root holds on disk.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "library/workspace.hpp"
#include "model/manifest.hpp"
#include "model/records.hpp"
#include "outline_store/root_context.hpp"

namespace penwick::entries {

namespace fs = std::filesystem;

inline constexpr std::string_view peer_root = "peer";

// Relative path -> bytes of every regular file below a folder, hidden ones
// and the manifest included; a folder maps to "/" so empty ones show too.
using Snapshot = std::map<std::string, std::string>;

class TwoRoots {
 public:
  // Builds both roots below `base` (which must exist); throws when the
  // workspace cannot be loaded.
  explicit TwoRoots(const fs::path& base);

  fs::path library;
  fs::path peer;
  library::Workspace workspace;

  [[nodiscard]] fs::path folder_of(std::string_view root) const { return root == peer_root ? peer : library; }
  [[nodiscard]] outline_store::RootContext context(std::string_view root) const;
  // The manifest as stored now (throws when it cannot be loaded).
  [[nodiscard]] model::Manifest manifest(std::string_view root) const;
  // Stores `manifest` over whatever the root holds.
  void store_manifest(std::string_view root, const model::Manifest& manifest) const;

  // Creates the file, and its parent folders, below the root.
  void write(std::string_view root, std::string_view rel, std::string_view bytes) const;
  void make_folder(std::string_view root, std::string_view rel) const;
};

[[nodiscard]] Snapshot snapshot(const fs::path& folder);

// `snapshot` of a folder; a file's bytes under the empty path; nothing for a
// missing entry.
[[nodiscard]] Snapshot content_of(const fs::path& entry);

// Moves `at` into the folder `to` of another root in a child process that is
// killed once the copy stands in its place and before anything else of the
// move is written. Fails the test when the kill came elsewhere.
void kill_move_once_copied(const TwoRoots& roots, const model::Item& at, const model::Item& to);

// What a load of the workspace settles for every root: interrupted moves
// (entries.hpp), then an interrupted trash or restore, which a move's last
// step may be (trash.hpp); every pass must succeed.
void settle_every_root(const TwoRoots& roots);

// `snapshot` of a folder without the entries whose relative path begins with
// `prefix` (e.g. ".novel").
[[nodiscard]] Snapshot snapshot_without(const fs::path& folder, std::string_view prefix);

}  // namespace penwick::entries
