/*
 * Builds a two-root test library below one folder and records what a folder holds on disk.
 * TwoRoots loads the workspace for a "Library" folder and adds a "Peer" folder as an extra mount.
 * Its helpers resolve a root id to a folder, context or manifest, and throw on failure so a test
 * stops at once. The snapshot helpers walk a folder into a sorted map from path to content. The
 * move helpers crash a cross-root move partway and then run every root's settling passes.
 */
#include "two_roots.hpp"

#include <stdexcept>

#include "entries/entries.hpp"
#include "entries/pending_move.hpp"
#include "library/names.hpp"
#include "outline_store/manifest_store.hpp"
#include "support/test_support.hpp"
#include "trash/trash.hpp"

namespace penwick::entries {

// The workspace is loaded before the peer mount is appended, and the mount goes only into the
// in-memory settings; nothing here saves it.
TwoRoots::TwoRoots(const fs::path& base) : library(base / "Library"), peer(base / "Peer") {
  auto loaded = library::load_workspace(base / "app", library);
  if (!loaded) throw std::runtime_error("cannot load the workspace: " + loaded.error());
  workspace = std::move(*loaded);
  fs::create_directories(peer);
  workspace.settings.external.push_back(model::Mount{.peer = false, .id = std::string(peer_root), .path = peer});
}

outline_store::RootContext TwoRoots::context(std::string_view root) const {
  auto found = library::root_context(workspace, root);
  if (!found) throw std::runtime_error("no root: " + found.error());
  return *found;
}

model::Manifest TwoRoots::manifest(std::string_view root) const {
  auto loaded = outline_store::load_manifest(context(root));
  if (!loaded) throw std::runtime_error("cannot load the manifest: " + loaded.error());
  return loaded->manifest;
}

// The current revision is read first and handed to the save, so the store replaces whatever
// manifest the root holds now.
void TwoRoots::store_manifest(std::string_view root, const model::Manifest& manifest) const {
  auto loaded = outline_store::load_manifest(context(root));
  if (!loaded) throw std::runtime_error("cannot load the manifest: " + loaded.error());
  auto saved =
      outline_store::save_manifest(context(root), manifest, loaded->revision, outline_store::RecordChange::adds);
  if (!saved) throw std::runtime_error("cannot save the manifest: " + saved.error());
}

void TwoRoots::write(std::string_view root, std::string_view rel, std::string_view bytes) const {
  // folder_of maps "peer" to the peer folder and any other id to the library folder.
  const fs::path path = folder_of(root) / rel;
  fs::create_directories(path.parent_path());
  testing::write_bytes(path, bytes);
}

void TwoRoots::make_folder(std::string_view root, std::string_view rel) const {
  fs::create_directories(folder_of(root) / rel);
}

// An empty prefix turns the filter in snapshot_without off.
Snapshot snapshot(const fs::path& folder) { return snapshot_without(folder, {}); }

Snapshot content_of(const fs::path& entry) {
  // A missing entry is not a regular file, so it falls through to snapshot, which answers an empty
  // map.
  if (fs::is_regular_file(entry)) return {{"", testing::read_bytes(entry)}};
  return snapshot(entry);
}

void kill_move_once_copied(const TwoRoots& roots, const model::Item& at, const model::Item& to) {
  // The move's first new file is its record, its second the target
  // manifest's temporary file, made once the copy is in place.
  testing::InjectedCrash crash(platform::Operation::create_file, 2);
  crash([&] { (void)move_entry(roots.workspace, at, to, std::nullopt, std::nullopt); });
  ASSERT_TRUE(crash.fired());
  // The copy stands in the target folder under the entry's own name, the source is still there,
  // and the source root's pending-move folder remains for settling to find.
  ASSERT_TRUE(fs::exists(roots.folder_of(to.root) / to.rel / library::rel_name(at.rel)));
  ASSERT_TRUE(fs::exists(roots.folder_of(at.root) / at.rel));
  ASSERT_TRUE(fs::exists(pending_moves_folder(roots.folder_of(at.root))));
}

void settle_every_root(const TwoRoots& roots) {
  for (const std::string& id : library::root_ids(roots.workspace)) {
    // Moves are settled before trash because a move's last step may be a trash or a restore; `<<
    // id` names the root whose pass failed.
    EXPECT_THAT(settle_interrupted_moves(roots.workspace, id), testing::Succeeds()) << id;
    EXPECT_THAT(trash::settle_interrupted_trash(roots.workspace, id), testing::Succeeds()) << id;
  }
}

Snapshot snapshot_without(const fs::path& folder, std::string_view prefix) {
  Snapshot files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string rel = entry.path().lexically_relative(folder).string();
    // The prefix is a plain string test, so ".novel" skips ".novel" itself and everything below
    // it. The iterator still descends into a skipped folder, but each of its entries is skipped
    // too.
    if (!prefix.empty() && rel.starts_with(prefix)) continue;
    // The link test comes first because is_directory follows a link. A link to a folder is
    // recorded by its target, and since the iterator does not follow links by default, its
    // contents are not walked.
    if (entry.is_symlink()) {
      files[rel] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      files[rel] = "/";
    } else {
      files[rel] = testing::read_bytes(entry.path());
    }
  }
  return files;
}

}  // namespace penwick::entries
