/*
 * Tests loading, saving and resolving the workspace. On a first start, load_workspace creates the
 * settings file in the application folder, the library folder with its manifest, and an index
 * folder beside the library. Once the file exists, later loads only read it. save_workspace
 * rewrites the settings in one fixed key order and refuses values it cannot write. resolve_item,
 * root_path and root_context turn a root id and a relative path into a real path, and refuse any
 * path that leaves the root or names a link. Reachability of each root is recorded at load, so a
 * test must load again to see a folder created afterwards.
 */
#include "library/workspace.hpp"

#include <sys/stat.h>

#include <set>

#include "library/tree.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::library {
namespace {

using testing::FailsWith;
using testing::Succeeds;

// Every path below `root`, relative, links not followed.
std::set<std::string> all_entries(const fs::path& root) {
  // A set keeps the entries sorted and unique, so the comparison does not depend on the order the
  // iterator walks in.
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // The iterator never yields the root itself, so entries are only names below it, such as
    // "data/app.penwick.writer".
    entries.insert(entry.path().lexically_relative(root).string());
  }
  return entries;
}

// The application folder and the library both live in the test's own temporary folder. The library
// name is not ASCII, so its path must survive the round trip through JSON and the filesystem
// unchanged.
class WorkspaceFile : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path app = folder / "data/app.penwick.writer";
  fs::path library = folder / "Documents/Penwick/文稿箱";
  fs::path file = app / "workspace-v11.json";

  // Creates only the application folder and the settings file, so the library and index folders
  // stay absent unless load_workspace makes them.
  void write_settings_file(std::string_view json) {
    fs::create_directories(app);
    testing::write_bytes(file, json);
  }
};

TEST_F(WorkspaceFile, FirstStartCreatesTheLibraryTheFileAndTheManifestOnly) {
  auto workspace = load_workspace(app, library);
  ASSERT_THAT(workspace, Succeeds());
  // Two-space indent, "managed" before "external", no trailing newline. No "welcome_file" key is
  // written while that setting is empty.
  const std::string expected = "{\n  \"managed\": \"" + library.string() + "\",\n  \"external\": []\n}";
  EXPECT_EQ(testing::read_bytes(file), expected);
  EXPECT_EQ(workspace->settings, (model::Settings{library, std::nullopt, {}}));
  EXPECT_EQ(workspace->app_folder, app);
  // The index folder sits beside the library, not inside it: the parent of Documents/Penwick/文稿箱
  // joined with ".penwick".
  EXPECT_EQ(workspace->index_folder, folder / "Documents/Penwick/.penwick");
  EXPECT_TRUE(workspace->reachable.empty());
  EXPECT_TRUE(workspace->titles.empty());
  // The empty manifest, and the folder-order database its save rewrites.
  EXPECT_EQ(all_entries(folder.path()),
            (std::set<std::string>{"data", "data/app.penwick.writer", "data/app.penwick.writer/workspace-v11.json",
                                   "Documents", "Documents/Penwick", "Documents/Penwick/文稿箱",
                                   "Documents/Penwick/文稿箱/.novel", "Documents/Penwick/文稿箱/.novel/manifest.json",
                                   "Documents/Penwick/.penwick", "Documents/Penwick/.penwick/project.sqlite"}));
  // Kept so the second load can be shown not to rewrite the manifest.
  const std::string manifest = testing::read_bytes(library / ".novel/manifest.json");

  // The settings file now exists, so the default library passed here is ignored. Nothing is
  // created at "elsewhere", and neither file changes by a byte.
  auto again = load_workspace(app, folder / "elsewhere");
  ASSERT_THAT(again, Succeeds());
  EXPECT_EQ(again->settings, workspace->settings);
  EXPECT_EQ(testing::read_bytes(file), expected);
  EXPECT_EQ(testing::read_bytes(library / ".novel/manifest.json"), manifest);
  EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

TEST_F(WorkspaceFile, RefusesAnInvalidFileAndLeavesEverythingUntouched) {
  // The cases are, in order: truncated JSON; a peer mount without an id; a file with no "external"
  // key; two documents in one file; extra bytes before the opening brace; and four mount ids that
  // are not in the program's own form.
  for (std::string_view json : {
           std::string_view("{\"managed\": \"/l\", "),
           std::string_view(R"({"managed": "/l", "external": [{"peer": true, "path": "/m"}]})"),
           std::string_view(R"({"managed": "/l", "welcome_file": "w.md"})"),
           std::string_view(R"({"managed": "/l", "external": []})"
                            "\n\n"
                            R"({"managed": "/l", "external": []})"),
           std::string_view("\xEF\xBB\xBF{\"managed\": \"/l\", \"external\": []}"),
           // Root ids name folders below "indexes": only the program's own form.
           std::string_view(R"({"managed": "/l", "external": [{"peer": false, "id": "../../escaped", "path": "/m"}]})"),
           std::string_view(R"({"managed": "/l", "external": [{"peer": false, "id": "managed", "path": "/m"}]})"),
           std::string_view(R"({"managed": "/l", "external": [{"peer": false, "id": "0123456789ABCDEF0123", "path": "/m"}]})"),
           std::string_view(R"({"managed": "/l", "external": [{"peer": false, "id": "0123456789abcdef012", "path": "/m"}]})"),
       }) {
    // The trace names the JSON being tried when an expectation below fails.
    SCOPED_TRACE(json);
    write_settings_file(json);
    EXPECT_THAT(load_workspace(app, library), FailsWith("CONFIG_INVALID"));
    // A refused file stays exactly as it was, byte for byte.
    EXPECT_EQ(testing::read_bytes(file), json);
    // Only "data" exists in the temporary folder, so no library or index folder was made for a
    // refused file.
    EXPECT_EQ(testing::folder_names(folder.path()), std::vector<std::string>{"data"});
    // The application folder still holds only the settings file, with no other file beside it.
    EXPECT_EQ(testing::folder_names(app), std::vector<std::string>{"workspace-v11.json"});
  }
}

// Keys may come in any order. The unknown "theme" key is dropped, a null welcome_file reads as
// empty, and a mount without "peer" is read as peer false.
TEST_F(WorkspaceFile, ForgivingKeysAreWrittenBackInFullForm) {
  // The library exists, but /srv/m does not, so only the mount is found unreachable.
  fs::create_directories(library);
  write_settings_file(R"({"external": [{"path": "/srv/m", "id": "0123456789abcdef0123"}], "welcome_file": null,
                          "theme": "dark", "managed": ")" +
                      library.string() + "\"}");
  auto workspace = load_workspace(app, folder / "unused");
  ASSERT_THAT(workspace, Succeeds());
  EXPECT_EQ(workspace->settings.welcome_file, std::nullopt);
  EXPECT_EQ(workspace->settings.external, (std::vector<model::Mount>{{false, "0123456789abcdef0123", "/srv/m"}}));
  // The mount's folder is missing: recorded unreachable.
  EXPECT_EQ(workspace->reachable, (std::map<std::string, bool, std::less<>>{{"0123456789abcdef0123", false}}));

  // The rewrite gives every mount all three keys in the order peer, id, path. It leaves out
  // "theme" and the empty welcome_file.
  ASSERT_THAT(save_workspace(*workspace), Succeeds());
  EXPECT_EQ(testing::read_bytes(file), "{\n  \"managed\": \"" + library.string() +
                                           "\",\n  \"external\": [\n    {\n      \"peer\": false,\n"
                                           "      \"id\": \"0123456789abcdef0123\",\n      \"path\": \"/srv/m\"\n"
                                           "    }\n  ]\n}");
}

// Save replaces whatever the file holds now. It fails without touching the file when a value
// cannot be written or the file cannot be written.
TEST_F(WorkspaceFile, SavesOverOtherChangesButNeverWritesWhatItCannot) {
  auto workspace = load_workspace(app, library);
  ASSERT_THAT(workspace, Succeeds());
  // The file changes after the load. The save below still overwrites it.
  testing::write_bytes(file, "changed by someone else");
  workspace->settings.welcome_file = "欢迎.md";
  ASSERT_THAT(save_workspace(*workspace), Succeeds());
  // When set, welcome_file is written between "managed" and "external".
  EXPECT_EQ(testing::read_bytes(file),
            "{\n  \"managed\": \"" + library.string() + "\",\n  \"welcome_file\": \"欢迎.md\",\n  \"external\": []\n}");
  const std::string saved = testing::read_bytes(file);

  // A path holding a byte that is not valid UTF-8 cannot become JSON text, so the save fails.
  workspace->settings.external.push_back({false, "id", fs::path(std::string("/srv/bad\xFF"))});
  EXPECT_THAT(save_workspace(*workspace), FailsWith("path contains invalid UTF-8 characters"));
  workspace->settings.external.clear();
  // With the owner able only to read, the save fails with READ_ONLY and the earlier content stays.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  workspace->settings.welcome_file.reset();
  EXPECT_THAT(save_workspace(*workspace), FailsWith("READ_ONLY"));
  EXPECT_EQ(testing::read_bytes(file), saved);
  // Nothing was written beside the settings file by the failed saves.
  EXPECT_EQ(testing::folder_names(app), std::vector<std::string>{"workspace-v11.json"});
}

// Operating-system failures come back with the system's message text.
TEST_F(WorkspaceFile, LoadFailsOnWhatItCannotCreateOrPlace) {
  // The application folder's parent is a file.
  testing::write_bytes(folder / "data", "");
  // The application folder cannot be created under a plain file.
  EXPECT_THAT(load_workspace(app, library), FailsWith("Not a directory (os error 20)"));
  fs::remove(folder / "data");
  // A workspace file that cannot be read is not a first start; a FIFO is
  // refused without waiting for a writer.
  fs::create_directories(file);
  // A folder in the settings file's place is reported as an error, not taken as a first start.
  EXPECT_THAT(load_workspace(app, library), FailsWith("Is a directory (os error 21)"));
  fs::remove(file);
  // This call returns only if load_workspace does not block on opening the FIFO.
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  EXPECT_THAT(load_workspace(app, library), FailsWith("Invalid argument (os error 22)"));
  fs::remove(file);
  // None of the failed loads above got as far as making the library.
  EXPECT_FALSE(fs::exists(library));
  // A library folder without a parent has no place for its index folder.
  write_settings_file(R"({"managed": "/", "external": []})");
  EXPECT_THAT(load_workspace(app, library), FailsWith("INVALID_PATH"));
  // First start where the library folder cannot be made.
  fs::remove(file);
  // With a file named Documents, the library cannot be created.
  testing::write_bytes(folder / "Documents", "");
  EXPECT_THAT(load_workspace(app, library), FailsWith("Not a directory (os error 20)"));
  // The settings file is still absent, so a first start writes it only after the library exists.
  EXPECT_FALSE(fs::exists(file));
}

// parent_folder ignores one trailing slash, and gives nothing for the root, the empty path or a
// bare name. is_within compares whole components, not string prefixes: "/a/bc" is outside "/a/b",
// while a path counts as within itself.
TEST(ParentFolder, IgnoresATrailingSlashAndHasNoneForRootsAndBareNames) {
  EXPECT_EQ(parent_folder("/a/b"), fs::path("/a"));
  EXPECT_EQ(parent_folder("/a/b/"), fs::path("/a"));
  EXPECT_EQ(parent_folder("/a"), fs::path("/"));
  EXPECT_EQ(parent_folder("/"), std::nullopt);
  EXPECT_EQ(parent_folder(""), std::nullopt);
  EXPECT_EQ(parent_folder("a"), std::nullopt);
  EXPECT_TRUE(is_within("/a/b/c", "/a/b"));
  EXPECT_TRUE(is_within("/a/b", "/a/b"));
  EXPECT_FALSE(is_within("/a/bc", "/a/b"));
  EXPECT_FALSE(is_within("/a", "/a/b"));
}

// The id is the first 20 characters of the revision hash of the path text. While any mount, peer
// or not, already holds that id, the id itself is hashed again. Example: if id is taken, the
// result is first20(id); if first20(id) is taken as well, the result is first20(first20(id)).
TEST(MountedRootId, HashesThePathTextAndRehashesTakenIds) {
  const auto first20 = [](std::string_view text) { return text::content_revision(text).substr(0, 20); };
  const std::string id = first20("/srv/novels");
  EXPECT_EQ(id.size(), 20u);
  EXPECT_EQ(mounted_root_id("/srv/novels", {}), id);
  std::vector<model::Mount> mounts = {{false, id, "/elsewhere"}};
  EXPECT_EQ(mounted_root_id("/srv/novels", mounts), first20(id));
  mounts.push_back({true, first20(id), "/other"});
  EXPECT_EQ(mounted_root_id("/srv/novels", mounts), first20(first20(id)));
  // Bad bytes read as U+FFFD.
  EXPECT_EQ(mounted_root_id(fs::path(std::string("/srv/a\xFF\xFE")), {}), first20("/srv/a\uFFFD\uFFFD"));
}

// A library with content, a folder outside it and links of both kinds.
class Resolve : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path library = folder / "library";
  fs::path outside = folder / "outside";
  // The workspace is built directly, not loaded, so it records no reachability.
  Workspace workspace{.settings = {.managed = library}, .app_folder = folder / "app", .index_folder = folder / ".penwick"};

  // Three links: out points outside the library, in points to sub inside it, and link.md points to
  // a file.
  void SetUp() override {
    fs::create_directories(library / "sub");
    fs::create_directories(library / ".novel");
    fs::create_directories(outside);
    testing::write_bytes(library / "a.md", "a");
    testing::write_bytes(library / "sub/b.md", "b");
    testing::write_bytes(library / ".novel/manifest.json", "{}");
    testing::write_bytes(outside / "secret.md", "secret");
    fs::create_directory_symlink(outside, library / "out");
    fs::create_directory_symlink(library / "sub", library / "in");
    fs::create_symlink(library / "a.md", library / "link.md");
  }
};

// The result is the stored root joined with the rel, not a resolved path, so "in/b.md" stays as
// given rather than becoming "sub/b.md".
TEST_F(Resolve, GivesTheStoredRootJoinedWithTheRel) {
  EXPECT_EQ(resolve_item(workspace, {"managed", ""}), library);
  EXPECT_EQ(resolve_item(workspace, {"managed", "a.md"}), library / "a.md");
  EXPECT_EQ(resolve_item(workspace, {"managed", "sub/b.md"}), library / "sub/b.md");
  // A link on the way that stays inside the root is followed.
  EXPECT_EQ(resolve_item(workspace, {"managed", "in/b.md"}), library / "in/b.md");
  // A library folder reached through a link of the user's is still the root.
  fs::create_directory_symlink(library, folder / "library-link");
  // The root itself may be a link; its path is returned as stored.
  workspace.settings.managed = folder / "library-link";
  EXPECT_EQ(resolve_item(workspace, {"managed", ""}), folder / "library-link");
  EXPECT_EQ(resolve_item(workspace, {"managed", "a.md"}), folder / "library-link/a.md");
}

TEST_F(Resolve, RefusesEveryRelThatLeavesTheRootOrNamesALink) {
  // Refused: steps above the root, absolute and empty components, a trailing slash, the .novel
  // folder, names starting with a dot, backslashes, colons, NUL, control characters and DEL,
  // invalid UTF-8, and any rel whose last component is a link. "in" is refused even though it
  // points inside, while "in/b.md" above is accepted.
  const std::string_view hostile[] = {
      "..", "a/../..", "../outside/secret.md", "/etc/passwd", "a//b", "sub/", "/", ".novel/manifest.json",
      "sub/.b.md", "a\\b", "C:", "a:b.md", std::string_view("a\0b", 3), "a\nb", "a\x7F", "link.md", "out",
      "out/secret.md", "in", "sub/b.md\xFF",
  };
  for (std::string_view rel : hostile) {
    SCOPED_TRACE(rel);
    EXPECT_THAT(resolve_item(workspace, {"managed", std::string(rel)}), FailsWith("INVALID_PATH"));
  }
  // Resolving does not read or change anything in the outside folder.
  EXPECT_EQ(testing::folder_names(outside), std::vector<std::string>{"secret.md"});
  EXPECT_EQ(testing::read_bytes(outside / "secret.md"), "secret");
}

TEST_F(Resolve, AnswersMissingEntriesUnknownAndUnreachableRoots) {
  // Missing entries report the operating system's error. An unknown or empty root id reports
  // UNKNOWN_ROOT.
  EXPECT_THAT(resolve_item(workspace, {"managed", "missing.md"}), FailsWith("No such file or directory (os error 2)"));
  EXPECT_THAT(resolve_item(workspace, {"managed", "a.md/x"}), FailsWith("Not a directory (os error 20)"));
  EXPECT_THAT(resolve_item(workspace, {"0123456789abcdef0123", ""}), FailsWith("UNKNOWN_ROOT"));
  EXPECT_THAT(root_path(workspace, ""), FailsWith("UNKNOWN_ROOT"));
  // A hostile rel is refused before the root is looked up.
  EXPECT_THAT(resolve_item(workspace, {"nope", ".."}), FailsWith("INVALID_PATH"));
}

// The library has no access marker, so its root path is given even though the folder is missing.
// The peer mount was missing at load, so it reports ACCESS until the next load.
TEST(Roots, ReachabilityIsRecordedAtLoadAndKeptUntilTheNextLoad) {
  testing::TempFolder folder;
  const fs::path app = folder / "app";
  const fs::path library = folder / "library";
  const fs::path mounted = folder / "mounted";
  fs::create_directories(app);
  const std::string id = "0123456789abcdef0123";
  testing::write_bytes(app / "workspace-v11.json", R"({"managed": ")" + library.string() +
                                                      R"(", "external": [{"peer": true, "id": ")" + id +
                                                      R"(", "path": ")" + mounted.string() + R"("}]})");
  // Neither folder exists, and the library has no access marker.
  auto workspace = load_workspace(app, folder / "unused");
  ASSERT_THAT(workspace, Succeeds());
  // Loading an existing settings file does not create the library.
  EXPECT_FALSE(fs::exists(library));
  EXPECT_EQ(root_path(*workspace, "managed"), library);
  EXPECT_THAT(root_path(*workspace, id), FailsWith("ACCESS"));
  // Creating the mount's folder after the load does not change the recorded answer.
  fs::create_directories(mounted);
  testing::write_bytes(mounted / "a.md", "a");
  EXPECT_THAT(resolve_item(*workspace, {id, "a.md"}), FailsWith("ACCESS"));
  EXPECT_THAT(root_context(*workspace, id), FailsWith("ACCESS"));

  auto tree = workspace_tree(*workspace);
  ASSERT_THAT(tree, Succeeds());
  ASSERT_EQ(tree->roots.size(), 2u);
  // The tree lists the managed root first and then the mount.
  EXPECT_EQ(tree->roots[0], (model::Root{"managed", library, true, false, false, std::nullopt, {}}));
  EXPECT_EQ(tree->roots[1], (model::Root{id, mounted, false, true, false, std::nullopt, {}}));

  // With its marker, the library root's reachability is recorded too.
  testing::write_bytes(access_marker_path(app, "managed"), "");
  // The marker file for a root is named scope-<id>.bookmark in the application folder.
  EXPECT_EQ(access_marker_path(app, "managed"), app / "scope-managed.bookmark");
  auto marked = load_workspace(app, folder / "unused");
  ASSERT_THAT(marked, Succeeds());
  // With its marker present, the missing library is recorded unreachable and refused like a mount.
  EXPECT_THAT(root_path(*marked, "managed"), FailsWith("ACCESS"));
  auto context = root_context(*marked, id);
  ASSERT_THAT(context, Succeeds());
  EXPECT_EQ(context->root, mounted);
  // Each mount's index lives under app/indexes/<id>, which is why load accepts only ids in the
  // program's own form.
  EXPECT_EQ(context->index, app / "indexes" / id);
  EXPECT_THAT(resolve_item(*marked, {id, "a.md"}), Succeeds());
}

}  // namespace
}  // namespace penwick::library
