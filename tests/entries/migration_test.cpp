/*
 * Tests `migrate_library`, which copies the managed library, hidden .novel metadata included, into
 * a "文稿箱" folder inside a chosen folder. It then points the workspace's settings, stored settings
 * file and index folder at the copy. Each fixture builds a library with documents, a note, tags
 * and a trashed entry, and whole-tree snapshots prove the source is untouched. Targets overlapping
 * the library, its sub-folders, the peer root or an external mount are refused, including when
 * links hide the overlap. An injected failure at any step must leave settings, stored file and
 * library as before.
 */
#include "entries/migration.hpp"

#include <cerrno>

#include "errors/errors.hpp"
#include "support/test_support.hpp"
#include "two_roots.hpp"

namespace penwick::entries {
namespace {

using platform::Operation;
using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// The library of `TwoRoots` with documents, ideas, tags and a trashed entry,
// so that the hidden metadata has to come along too.
void build_library_with_metadata(const TwoRoots& roots) {
  roots.write("managed", "Book/Ch1.md", "one");
  roots.write("managed", "Notes.md", "notes");
  roots.write("managed", ".novel/trash/k1/Old.md", "old");
  model::Manifest manifest;
  manifest.notes = {"an idea"};
  manifest.tags = {{"Book", {"draft"}}};
  roots.store_manifest("managed", manifest);
}

// Reads the settings back from disk, not from memory. If parsing fails it records a test failure
// and returns default settings, so the caller's comparison still runs.
model::Settings stored_settings(const library::Workspace& workspace) {
  auto settings = model::read_settings(testing::read_bytes(workspace.app_folder / library::workspace_file_name));
  EXPECT_THAT(settings, Succeeds());
  return settings.value_or(model::Settings{});
}

// Every document of the library resolves to its file below `library`, bytes
// intact.
void expect_documents_resolve(const library::Workspace& workspace, const fs::path& library) {
  // Entries under .novel are skipped, and a value of "/" marks a folder. So only document files
  // are resolved, each to its path under `library` with its bytes intact.
  for (const auto& [rel, bytes] : snapshot_without(library, ".novel")) {
    if (bytes == "/") continue;
    auto path = library::resolve_item(workspace, {"managed", rel});
    ASSERT_THAT(path, Succeeds()) << rel;
    EXPECT_EQ(*path, library / rel);
    EXPECT_EQ(testing::read_bytes(*path), bytes);
  }
}

class Migration : public ::testing::Test {
 protected:
  void SetUp() override { build_library_with_metadata(roots); }

  testing::TempFolder folder;
  // `base` is canonical so that expected paths compare equal to the resolved paths the migration
  // stores. Choosing "NewLink" stores "New/文稿箱".
  fs::path base = fs::canonical(folder.path());
  TwoRoots roots{base};
};

TEST_F(Migration, CopiesTheWholeLibraryAndPointsTheWorkspaceAtTheCopy) {
  const Snapshot before = snapshot(roots.library);
  fs::create_directory(base / "New");
  fs::create_directory_symlink(base / "New", base / "NewLink");
  // A cached title is planted so the test can see that migration empties the titles cache.
  roots.workspace.titles[roots.library / "Notes.md"] = library::TitleEntry{.size = 5, .modified = {}, .title = "n"};

  ASSERT_THAT(migrate_library(roots.workspace, base / "NewLink"), Succeeds());
  const fs::path moved = base / "New/文稿箱";
  EXPECT_EQ(roots.workspace.settings.managed, moved);
  EXPECT_EQ(stored_settings(roots.workspace).managed, moved);
  EXPECT_EQ(roots.workspace.index_folder, base / "New/.penwick");
  EXPECT_TRUE(roots.workspace.titles.empty());
  EXPECT_EQ(snapshot(moved), before);
  // The old library is still intact: migration copies, it does not move.
  EXPECT_EQ(snapshot(roots.library), before);
  EXPECT_EQ(testing::folder_names(base / "New"), std::vector<std::string>{"文稿箱"});
  expect_documents_resolve(roots.workspace, moved);

  // Choosing the same folder again is no change, so nothing is saved.
  const std::string bytes = testing::read_bytes(roots.workspace.app_folder / library::workspace_file_name);
  // Any write of the workspace file would now fail, so success proves that no save was attempted.
  ScopedFailure no_write(Operation::write, 1, EIO);
  EXPECT_THAT(migrate_library(roots.workspace, base / "New"), Succeeds());
  EXPECT_EQ(roots.workspace.settings.managed, moved);
  EXPECT_EQ(testing::read_bytes(roots.workspace.app_folder / library::workspace_file_name), bytes);
}

TEST_F(Migration, RefusesTargetsThatOverlapTheLibraryOrAMount) {
  fs::create_directory(base / "Taken");
  // A plain file already named 文稿箱 is enough to make "Taken" refused as OVERLAP.
  testing::write_bytes(base / "Taken/文稿箱", "a file is enough");
  fs::create_directories(roots.peer / "Sub");
  // A mount whose folder is missing still counts.
  roots.workspace.settings.external.push_back({.peer = false, .id = "gone", .path = base / "Gone/文稿箱"});
  fs::create_directory(base / "Gone");
  const model::Settings settings = roots.workspace.settings;
  const Snapshot everything = snapshot(base);

  const fs::path refused[] = {
      base / "Taken", roots.library, roots.library / "Book", roots.peer, roots.peer / "Sub", base / "Gone",
  };
  for (const fs::path& chosen : refused) {
    SCOPED_TRACE(chosen);
    EXPECT_THAT(migrate_library(roots.workspace, chosen), FailsWith("OVERLAP"));
  }
  // A chosen folder that does not exist fails with the ENOENT text, not with OVERLAP.
  EXPECT_THAT(migrate_library(roots.workspace, base / "missing"), FailsWith(errors::io_error_text(ENOENT)));
  // Every refusal leaves the in-memory settings and the whole base tree unchanged.
  EXPECT_EQ(roots.workspace.settings, settings);
  EXPECT_EQ(snapshot(base), everything);
}

// "Docs", a link to the folder "real" in `base`.
fs::path linked_folder(const fs::path& base) {
  fs::create_directory(base / "real");
  fs::create_directory_symlink(base / "real", base / "Docs");
  return base / "Docs";
}

// The stored library path passes through a link.
class MigrationThroughALink : public ::testing::Test {
 protected:
  void SetUp() override { build_library_with_metadata(roots); }

  testing::TempFolder folder;
  fs::path base = fs::canonical(folder.path());
  // The roots are built on the link "Docs", so the stored library path runs through it.
  // `real_library` names the same folder by its real path.
  TwoRoots roots{linked_folder(base)};
  fs::path real_library = base / "real/Library";
};

TEST_F(MigrationThroughALink, NeverCopiesTheLibraryIntoItself) {
  ASSERT_EQ(roots.workspace.settings.managed, base / "Docs/Library");
  const Snapshot before = snapshot(real_library);
  // Choosing the library, or a folder inside it, by its real path must still be caught as overlap.
  for (const fs::path& chosen : {real_library, real_library / "Book"}) {
    SCOPED_TRACE(chosen);
    EXPECT_THAT(migrate_library(roots.workspace, chosen), FailsWith("OVERLAP"));
  }
  EXPECT_EQ(snapshot(real_library), before);
  EXPECT_EQ(roots.workspace.settings.managed, base / "Docs/Library");
}

TEST_F(MigrationThroughALink, MovesALibraryReachedThroughALink) {
  const Snapshot before = snapshot(real_library);
  fs::create_directory(base / "New");
  ASSERT_THAT(migrate_library(roots.workspace, base / "New"), Succeeds());
  EXPECT_EQ(snapshot(base / "New/文稿箱"), before);
}

// Here the library folder itself is a link, and the copy must hold the contents of the folder it
// leads to.
TEST(MigrationOfALinkedLibrary, CopiesTheFolderTheLinkLeadsTo) {
  testing::TempFolder folder;
  const fs::path base = fs::canonical(folder.path());
  fs::create_directory(base / "Elsewhere");
  fs::create_directory_symlink(base / "Elsewhere", base / "Library");
  TwoRoots roots(base);
  build_library_with_metadata(roots);
  fs::create_directory(base / "New");
  ASSERT_THAT(migrate_library(roots.workspace, base / "New"), Succeeds());
  EXPECT_EQ(snapshot(base / "New/文稿箱"), snapshot(base / "Elsewhere"));
}

TEST(MigrationNothingLost, AFailureAtAnyStepLeavesTheLibraryWhereItWasAndUsable) {
  const struct {
    Operation operation;
    int nth_call;
    const char* step;
  } failures[] = {
      {Operation::create_folder, 1, "staging folder"},
      {Operation::create_folder, 2, "the copy's top folder"},
      {Operation::create_folder, 3, "a copied sub-folder"},
      {Operation::copy, 1, "the first copied file"},
      {Operation::copy, 3, "a later copied file"},
      {Operation::rename, 1, "putting the copy in place"},
      {Operation::write, 1, "saving the workspace"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.step);
    // Each case builds a fresh temporary library, so one case's leftovers cannot affect the next.
    testing::TempFolder folder;
    TwoRoots roots(fs::canonical(folder.path()));
    build_library_with_metadata(roots);
    const fs::path chosen = roots.library.parent_path() / "New";
    fs::create_directory(chosen);
    const Snapshot before = snapshot(roots.library);
    const library::Workspace previous = roots.workspace;

    {
      ScopedFailure armed(failure.operation, failure.nth_call, EIO);
      EXPECT_FALSE(migrate_library(roots.workspace, chosen).has_value());
    }
    EXPECT_EQ(roots.workspace.settings, previous.settings);
    // The settings file on disk must still name the old library.
    EXPECT_EQ(stored_settings(roots.workspace).managed, roots.library);
    EXPECT_EQ(roots.workspace.index_folder, previous.index_folder);
    EXPECT_EQ(snapshot(roots.library), before);
    expect_documents_resolve(roots.workspace, roots.library);
    // No staging folder stays; only a failed save leaves the whole copy.
    if (failure.operation == Operation::write) {
      EXPECT_EQ(snapshot(chosen / "文稿箱"), before);
    } else {
      EXPECT_TRUE(fs::is_empty(chosen));
    }
  }
}

}  // namespace
}  // namespace penwick::entries
