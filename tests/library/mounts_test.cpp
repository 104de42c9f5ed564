/*
 * Tests how a loaded Workspace mounts, creates, renames and unmounts roots. Each change updates
 * workspace.settings.external and workspace.reachable and saves the settings to the workspace file
 * in `app`. A change first takes up what another process saved meanwhile. When the save fails, the
 * tests expect the change undone in memory and on disk, except where the undoing itself fails. The
 * undo tests use ScopedFailure to make a counted write or rename fail with a chosen errno. The
 * Peer fixture adds a peer folder "Drafts" holding a document and an access marker.
 */
#include "library/mounts.hpp"

#include <cerrno>

#include "errors/errors.hpp"
#include "support/test_support.hpp"

namespace penwick::library {
namespace {

using platform::Operation;
using testing::FailsStartingWith;
using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// A loaded workspace whose library lies in "Documents/Penwick/文稿箱", with a
// folder "Novels" and a file "note.md" beside "Documents".
class Mounts : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(novels);
    testing::write_bytes(base / "note.md", "x");
    auto loaded = load_workspace(app, library);
    ASSERT_THAT(loaded, Succeeds());
    workspace = std::move(*loaded);
  }

  // Parses the settings straight from the workspace file, so tests can compare what was saved with
  // what is held in memory. A parse failure is reported and yields default Settings.
  model::Settings stored_settings() const {
    auto settings = model::read_settings(testing::read_bytes(app / workspace_file_name));
    EXPECT_THAT(settings, Succeeds());
    return settings.value_or(model::Settings{});
  }
  std::string workspace_bytes() const { return testing::read_bytes(app / workspace_file_name); }

  testing::TempFolder folder;
  // Canonical, so that stored paths can be compared with what the tests build.
  fs::path base = fs::canonical(folder.path());
  fs::path app = base / "app";
  fs::path documents = base / "Documents";
  fs::path library = documents / "Penwick/文稿箱";
  fs::path novels = base / "Novels";
  Workspace workspace;
};

// The text that an error from a save failing with EIO begins with; the undo tests match errors
// against its start.
const std::string save_failure = errors::io_error_text(EIO);

// Two processes with the workspace loaded, as the window and the command-line
// caller have it: what one mounts, the other's change keeps.
TEST_F(Mounts, AChangeKeepsWhatAnotherProcessSavedMeanwhile) {
  auto other = load_workspace(app, library);
  ASSERT_THAT(other, Succeeds());
  auto novels_id = mount_folder(*other, novels, MountKind::chosen);
  ASSERT_THAT(novels_id, Succeeds());

  // This process still knows nothing of Novels; its new peer is saved beside it.
  auto peer = create_peer(workspace, "Drafts");
  ASSERT_THAT(peer, Succeeds());
  // The file holds the other process's mount first and the new peer second. This workspace now
  // holds the same settings, with the Novels mount marked reachable.
  const model::Settings stored = stored_settings();
  ASSERT_EQ(stored.external.size(), 2u);
  EXPECT_EQ(stored.external[0].id, *novels_id);
  EXPECT_EQ(stored.external[1].id, peer->root);
  EXPECT_EQ(workspace.settings, stored);
  EXPECT_TRUE(workspace.reachable.at(*novels_id));

  // Unmounted elsewhere: gone here too once this process changes something.
  ASSERT_THAT(unmount_root(*other, *novels_id), Succeeds());
  // Unmounting the peer here rereads the file, so the Novels mount, removed by the other process,
  // disappears from this workspace too.
  ASSERT_THAT(unmount_root(workspace, peer->root), Succeeds());
  EXPECT_TRUE(stored_settings().external.empty());
  EXPECT_FALSE(workspace.reachable.contains(*novels_id));

  // A file broken meanwhile is left as it is.
  testing::write_bytes(app / workspace_file_name, "{");
  EXPECT_THAT(mount_folder(workspace, novels, MountKind::chosen), FailsWith("CONFIG_INVALID"));
  EXPECT_EQ(workspace_bytes(), "{");
}

TEST_F(Mounts, MountsAFolderOnceAndFindsItAgainThroughALinkWithoutWriting) {
  auto id = mount_folder(workspace, novels, MountKind::chosen);
  ASSERT_THAT(id, Succeeds());
  // The id is the one mounted_root_id computes for this path.
  EXPECT_EQ(*id, mounted_root_id(novels, {}));
  const std::vector<model::Mount> mounted{{.peer = false, .id = *id, .path = novels}};
  EXPECT_EQ(workspace.settings.external, mounted);
  EXPECT_EQ(stored_settings().external, mounted);
  EXPECT_EQ(workspace.reachable.at(*id), true);

  fs::create_directory_symlink(novels, base / "Link");
  const std::string bytes = workspace_bytes();
  // Any attempt to save would now fail.
  ScopedFailure no_write(Operation::write, 1, EIO);
  // A link to an already mounted folder resolves to that folder and returns its id, whatever kind
  // is asked for. The library's own folder, reached through "..", returns "managed". Neither call
  // may write, or the failing write would turn it into an error.
  EXPECT_EQ(mount_folder(workspace, base / "Link", MountKind::peer), id);
  EXPECT_EQ(mount_folder(workspace, documents / "Penwick/../Penwick/文稿箱", MountKind::chosen), "managed");
  EXPECT_EQ(workspace.settings.external, mounted);
  EXPECT_EQ(workspace_bytes(), bytes);
  EXPECT_EQ(workspace.reachable.at("managed"), true);
}

TEST_F(Mounts, MountingARootAgainMakesItReachable) {
  auto id = mount_folder(workspace, novels, MountKind::chosen);
  ASSERT_THAT(id, Succeeds());
  workspace.reachable[*id] = false;
  ASSERT_THAT(root_path(workspace, *id), FailsWith("ACCESS"));

  // Mounting the same folder again returns the existing id and marks it reachable, without adding
  // a second entry.
  EXPECT_EQ(mount_folder(workspace, novels, MountKind::chosen), id);
  EXPECT_EQ(root_path(workspace, *id), novels);
  EXPECT_EQ(workspace.settings.external.size(), 1u);
}

TEST_F(Mounts, RefusesFoldersThatOverlapARootAndWhatIsNoFolder) {
  ASSERT_THAT(mount_folder(workspace, novels, MountKind::chosen), Succeeds());
  fs::create_directories(library / "Sub");
  fs::create_directories(novels / "Inner");
  fs::create_directory_symlink(library / "Sub", base / "SubLink");
  // Once links are resolved, each folder lies inside, or holds, the library or the Novels mount;
  // the last case is a file.
  const struct {
    fs::path folder;
    std::string_view error;
  } cases[] = {
      {library / "Sub", "OVERLAP"},
      {base / "SubLink", "OVERLAP"},  // inside the library once resolved
      {documents, "OVERLAP"},         // holds the library
      {novels / "Inner", "OVERLAP"},
      {base, "OVERLAP"},  // holds both
      {base / "note.md", "NOT_FOLDER"},
  };
  const std::string bytes = workspace_bytes();
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(path);
    EXPECT_THAT(mount_folder(workspace, path, MountKind::chosen), FailsWith(error));
  }
  // A missing folder fails with the system's text for ENOENT. None of the refusals changes the
  // settings or the file.
  EXPECT_THAT(mount_folder(workspace, base / "missing", MountKind::chosen),
              FailsWith(errors::io_error_text(ENOENT)));
  EXPECT_EQ(workspace.settings.external.size(), 1u);
  EXPECT_EQ(workspace_bytes(), bytes);

  // Beginning with the same letters is no overlap.
  fs::create_directories(base / "Novels 2");
  // It mounts as the second entry, after the Novels mount.
  auto sibling = mount_folder(workspace, base / "Novels 2", MountKind::chosen);
  ASSERT_THAT(sibling, Succeeds());
  EXPECT_EQ(stored_settings().external.at(1), (model::Mount{.peer = false, .id = *sibling, .path = base / "Novels 2"}));
}

TEST_F(Mounts, AMountIsDroppedWhenTheWorkspaceCannotBeSaved) {
  const std::string bytes = workspace_bytes();
  {
    ScopedFailure failure(Operation::write, 1, EIO);
    // The first write fails, so the save fails. The mount is then dropped from settings and
    // reachable, and the file keeps its bytes.
    EXPECT_THAT(mount_folder(workspace, novels, MountKind::chosen), FailsStartingWith(save_failure));
  }
  EXPECT_TRUE(workspace.settings.external.empty());
  EXPECT_TRUE(workspace.reachable.empty());
  EXPECT_EQ(workspace_bytes(), bytes);
}

TEST_F(Mounts, CreatesPeersBesideTheLibraryUnderFreeNames) {
  const fs::path beside = documents / "Penwick";
  // The name is trimmed, so the peer folder is "Drafts". The Item returned names the new root with
  // the empty rel, its top.
  auto first = create_peer(workspace, "  Drafts ");
  ASSERT_THAT(first, Succeeds());
  EXPECT_EQ(first->rel, "");
  fs::create_directories(beside / "Drafts 2");  // taken by the writer
  // "Drafts" is taken by the first peer and "Drafts 2" by the folder just made, so the next free
  // name is "Drafts 3".
  auto second = create_peer(workspace, "Drafts");
  ASSERT_THAT(second, Succeeds());

  const std::vector<model::Mount> mounted{{.peer = true, .id = first->root, .path = beside / "Drafts"},
                                          {.peer = true, .id = second->root, .path = beside / "Drafts 3"}};
  EXPECT_EQ(workspace.settings.external, mounted);
  EXPECT_EQ(stored_settings().external, mounted);
  EXPECT_EQ(workspace.reachable.at(second->root), true);

  // Empty, blank and slashed names are INVALID_NAME and a leading dot is INVALID_PATH; the listing
  // below shows no folder made for any of them.
  for (std::string_view name : {"", "  ", "a/b"}) EXPECT_THAT(create_peer(workspace, name), FailsWith("INVALID_NAME"));
  EXPECT_THAT(create_peer(workspace, ".hidden"), FailsWith("INVALID_PATH"));
  EXPECT_EQ(testing::folder_names(beside), (std::vector<std::string>{".penwick", "Drafts", "Drafts 2", "Drafts 3", "文稿箱"}));
}

TEST_F(Mounts, APeerOfALibraryThatIsOutOfReachIsRefused) {
  // Reachability is checked before any folder is created.
  workspace.reachable["managed"] = false;
  EXPECT_THAT(create_peer(workspace, "Drafts"), FailsWith("ACCESS"));
  EXPECT_FALSE(fs::exists(documents / "Penwick/Drafts"));
}

TEST_F(Mounts, ANewPeerLeavesNoFolderWhenTheWorkspaceCannotBeSaved) {
  {
    ScopedFailure failure(Operation::write, 1, EIO);
    // No "Drafts" folder remains after the failed save; only the fixture's two entries are listed.
    EXPECT_THAT(create_peer(workspace, "Drafts"), FailsStartingWith(save_failure));
  }
  EXPECT_TRUE(workspace.settings.external.empty());
  EXPECT_EQ(testing::folder_names(documents / "Penwick"), (std::vector<std::string>{".penwick", "文稿箱"}));
}

class Peer : public Mounts {
 protected:
  // Creates the peer through create_peer, so it is the first external mount. Then writes a
  // document and the access marker that the unmount test expects to be removed.
  void SetUp() override {
    Mounts::SetUp();
    auto created = create_peer(workspace, "Drafts");
    ASSERT_THAT(created, Succeeds());
    id = created->root;
    testing::write_bytes(peer_folder / "a.md", "draft");
    testing::write_bytes(marker(), "");
  }
  // The marker's path is built from the app folder and the root id, so it is unaffected by
  // renaming the peer folder.
  fs::path marker() const { return access_marker_path(app, id); }

  std::string id;
  fs::path peer_folder = documents / "Penwick/Drafts";
  fs::path renamed_folder = documents / "Penwick/Notes";
};

TEST_F(Peer, RenamesThePeerFolderAndKeepsItsIdentity) {
  auto index = root_context(workspace, id);
  ASSERT_THAT(index, Succeeds());
  // The new name is trimmed. The Item returned is the same root id with the empty rel.
  EXPECT_EQ(rename_peer(workspace, id, " Notes "), (model::Item{id, ""}));
  EXPECT_FALSE(fs::exists(peer_folder));
  EXPECT_EQ(testing::read_bytes(renamed_folder / "a.md"), "draft");
  const std::vector<model::Mount> renamed{{.peer = true, .id = id, .path = renamed_folder}};
  EXPECT_EQ(workspace.settings.external, renamed);
  EXPECT_EQ(stored_settings().external, renamed);
  EXPECT_EQ(workspace.reachable.at(id), true);
  // The marker and the index folder are named by the id, which stays.
  EXPECT_TRUE(fs::exists(marker()));
  // Renaming keeps the id, so root_context still gives the same index folder.
  EXPECT_EQ(root_context(workspace, id)->index, index->index);

  // To its own name: nothing to do, so nothing is saved.
  ScopedFailure no_write(Operation::write, 1, EIO);
  // The peer is already named "Notes", so rename_peer succeeds without reaching the failing write.
  EXPECT_EQ(rename_peer(workspace, id, "Notes"), (model::Item{id, ""}));
  EXPECT_EQ(workspace.settings.external, renamed);
}

TEST_F(Peer, RefusesWhatIsNoPeerATakenNameAndABadName) {
  ASSERT_THAT(mount_folder(workspace, novels, MountKind::chosen), Succeeds());
  const std::string chosen = workspace.settings.external.at(1).id;
  // The managed root, a chosen mount and an unknown id are all refused as ROOT_OPERATION.
  for (std::string_view root : {std::string_view("managed"), std::string_view(chosen), std::string_view("nope")}) {
    SCOPED_TRACE(root);
    EXPECT_THAT(rename_peer(workspace, root, "Notes"), FailsWith("ROOT_OPERATION"));
  }
  // "文稿箱" is the name of the library folder, which lies beside the peer, so that name is taken.
  EXPECT_THAT(rename_peer(workspace, id, "文稿箱"), FailsWith("NAME_EXISTS"));
  EXPECT_THAT(rename_peer(workspace, id, " "), FailsWith("INVALID_NAME"));
  // The root is made unreachable only after the other refusals, so those run against a reachable
  // root.
  workspace.reachable[id] = false;
  EXPECT_THAT(rename_peer(workspace, id, "Notes"), FailsWith("ACCESS"));
  EXPECT_EQ(workspace.settings.external.at(0).path, peer_folder);
  EXPECT_EQ(testing::read_bytes(peer_folder / "a.md"), "draft");
}

TEST_F(Peer, ARenameIsUndoneWhenTheWorkspaceCannotBeSaved) {
  const std::string bytes = workspace_bytes();
  {
    ScopedFailure failure(Operation::write, 1, EIO);
    // The folder is moved, the save fails and the folder is moved back, so the disk and the file
    // look as before.
    EXPECT_THAT(rename_peer(workspace, id, "Notes"), FailsStartingWith(save_failure));
  }
  EXPECT_EQ(workspace.settings.external.at(0).path, peer_folder);
  EXPECT_EQ(testing::read_bytes(peer_folder / "a.md"), "draft");
  EXPECT_FALSE(fs::exists(renamed_folder));
  EXPECT_EQ(workspace_bytes(), bytes);
}

TEST_F(Peer, AFailedRenamingBackLeavesTheWorkspaceAtTheOldPath) {
  {
    ScopedFailure save(Operation::write, 1, EIO);
    // The save's first write fails, and so does the second rename, the one that would move the
    // folder back.
    ScopedFailure back(Operation::rename, 2, EROFS);  // the first moves the folder
    // The error reported is the rename's EROFS, not the save's EIO.
    EXPECT_THAT(rename_peer(workspace, id, "Notes"), FailsWith(errors::io_error_text(EROFS)));
  }
  // The settings keep the old path, while the document now sits in the renamed folder.
  EXPECT_EQ(workspace.settings.external.at(0).path, peer_folder);
  EXPECT_EQ(testing::read_bytes(renamed_folder / "a.md"), "draft");
}

TEST_F(Peer, UnmountingDropsTheRootAndItsMarkerOnly) {
  ASSERT_THAT(mount_folder(workspace, novels, MountKind::chosen), Succeeds());
  const model::Mount chosen = workspace.settings.external.at(1);

  // Only the peer goes; the chosen mount stays, both in memory and in the file.
  ASSERT_THAT(unmount_root(workspace, id), Succeeds());
  EXPECT_EQ(workspace.settings.external, std::vector<model::Mount>{chosen});
  EXPECT_EQ(stored_settings().external, std::vector<model::Mount>{chosen});
  EXPECT_FALSE(workspace.reachable.contains(id));
  // The marker is removed, but the peer's own documents stay on disk.
  EXPECT_FALSE(fs::exists(marker()));
  EXPECT_EQ(testing::read_bytes(peer_folder / "a.md"), "draft");
  EXPECT_THAT(resolve_item(workspace, {id, "a.md"}), FailsWith("UNKNOWN_ROOT"));

  EXPECT_THAT(unmount_root(workspace, id), FailsWith("UNKNOWN_ROOT"));
  EXPECT_THAT(unmount_root(workspace, "managed"), FailsWith("MANAGED_ROOT"));
  // Mounted again, the folder gets its old id back.
  EXPECT_EQ(mount_folder(workspace, peer_folder, MountKind::chosen), id);
}

TEST_F(Peer, AnUnmountIsUndoneWhenTheWorkspaceCannotBeSaved) {
  ASSERT_THAT(mount_folder(workspace, novels, MountKind::chosen), Succeeds());
  const std::vector<model::Mount> mounted = workspace.settings.external;
  const std::string bytes = workspace_bytes();
  {
    ScopedFailure failure(Operation::write, 1, EIO);
    // After the failing save, the peer is back with its marker and reachable again, and its
    // documents still resolve.
    EXPECT_THAT(unmount_root(workspace, id), FailsStartingWith(save_failure));
  }
  EXPECT_EQ(workspace.settings.external, mounted);
  EXPECT_EQ(workspace.reachable.at(id), true);
  EXPECT_TRUE(fs::exists(marker()));
  EXPECT_EQ(workspace_bytes(), bytes);
  EXPECT_THAT(resolve_item(workspace, {id, "a.md"}), Succeeds());
}

}  // namespace
}  // namespace penwick::library
