/*
 * Tests that a Writer loads its workspace on first use through with_workspace and caches it under
 * the loaded_workspace lock only when the load succeeds. The WriterState fixture builds a Writer
 * over a temporary application folder and a library folder below it. Its loaded() helper looks at
 * the cache by taking that same lock. Further tests cover interrupted-move records settled during
 * the load, folder errors given to the Writer at construction, lock poisoning after a task throws,
 * and resolve_command_item passing resolution errors through unchanged.
 */
#include "ipc/writer.hpp"

#include <stdexcept>

#include "support/test_support.hpp"

namespace penwick::ipc {
namespace {

using testing::FailsWith;
using testing::Succeeds;

// The exact error that every later lock user gets once a task has thrown while it held the
// workspace lock.
constexpr std::string_view poisoned = "poisoned lock: another task failed inside";

class WriterState : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path app = folder / "app";
  // The library path has a non-ASCII component, so loading and folder creation run on such a name.
  fs::path library = folder / "Documents/Penwick/文稿箱";
  // Declared after app and library, because members are initialised in declaration order and the
  // Writer takes both paths when it is constructed.
  Writer writer{{app, library}};

  // lock() yields an expected-like guard, so this is false both when the lock fails and when no
  // workspace has been cached yet.
  [[nodiscard]] bool loaded() {
    auto guard = writer.loaded_workspace.lock();
    return guard && (*guard)->has_value();
  }
};

// Answers the library folder of the workspace it is given.
std::expected<fs::path, std::string> managed_folder(const library::Workspace& workspace) {
  // Touches nothing in the workspace, so a call that succeeds shows only that the load itself
  // succeeded.
  return workspace.settings.managed;
}

TEST_F(WriterState, LoadsTheWorkspaceOnFirstUseAndKeepsIt) {
  EXPECT_FALSE(loaded());
  auto first = with_workspace(writer, [](library::Workspace& workspace) -> std::expected<int, std::string> {
    // This mark is what the second call looks for to prove it saw the cached workspace.
    workspace.reachable.insert_or_assign("marker", true);
    return 7;
  });
  ASSERT_THAT(first, Succeeds());
  EXPECT_EQ(*first, 7);
  // The first load creates the library folder when it is missing.
  EXPECT_TRUE(fs::is_directory(library));

  // The same workspace, not a fresh load: the change made above is there.
  auto second = with_workspace(writer, [](const library::Workspace& workspace) -> std::expected<bool, std::string> {
    return workspace.reachable.contains("marker");
  });
  ASSERT_THAT(second, Succeeds());
  EXPECT_TRUE(*second);
}

TEST_F(WriterState, AFailedLoadKeepsNothingAndTheNextCallTriesAgain) {
  // A file where the application folder must be: the load cannot write there.
  testing::write_bytes(app, "");
  int runs = 0;
  auto count = [&runs](library::Workspace&) -> std::expected<void, std::string> {
    ++runs;
    return {};
  };
  // The task is never run when the load fails, and no partial workspace is cached.
  EXPECT_FALSE(with_workspace(writer, count).has_value());
  EXPECT_FALSE(loaded());
  EXPECT_EQ(runs, 0);

  // Once the blocking file is removed, the same Writer loads on retry, which shows the earlier
  // failure was not cached.
  fs::remove(app);
  ASSERT_THAT(with_workspace(writer, count), Succeeds());
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(loaded());
}

// A move between roots killed half-way left records in the library; the load
// settles what it can, and a record it cannot settle yet (its target root's
// drive is away) stays without failing the load.
TEST_F(WriterState, TheLoadSettlesInterruptedMovesAndNeverFailsForThem) {
  // The id of the one external root registered in the settings below; its path, folder/unplugged,
  // is never created.
  const std::string away_root = "0123456789abcdef0123";
  const fs::path records = library / ".novel/.penwick-moves";
  fs::create_directories(app);
  fs::create_directories(records);
  fs::create_directories(library / "Book");
  // A settings file whose managed folder is the library and whose single external root points at
  // the missing folder.
  testing::write_bytes(app / "workspace-v11.json", R"({"managed":")" + library.string() +
                                                       R"(","external":[{"id":")" + away_root + R"(","path":")" +
                                                       (folder / "unplugged").string() + R"("}]})");
  const auto record = [](std::string_view target_root) {
    return R"({"source":{"root":"managed","rel":"Book"},"target":{"root":")" + std::string(target_root) +
           R"(","rel":"Dest/Book"},"files":{}})";
  };
  // This record targets a root the settings do not know, so the load settles it and its file is
  // removed.
  testing::write_bytes(records / ".move-Unmntd.json", record("no-longer-mounted"));
  // This record targets the registered root whose folder is absent, so it is kept for a later
  // load.
  testing::write_bytes(records / ".move-AwayNw.json", record(away_root));

  ASSERT_THAT(with_workspace(writer, managed_folder), Succeeds());
  // Only the record for the absent root is left, and the load still succeeded.
  EXPECT_EQ(testing::folder_names(records), std::vector<std::string>{".move-AwayNw.json"});
  EXPECT_TRUE(fs::is_directory(library / "Book"));
}

TEST(WriterFolders, AFolderTheSystemCannotNameIsTheAnswerOfEveryLoad) {
  testing::TempFolder folder;
  // Each Writer is given an error in place of one of its two folders.
  Writer no_app{{std::unexpected(std::string("unknown path")), folder / "library"}};
  Writer no_documents{{folder / "app", std::unexpected(std::string("unknown path"))}};
  for (Writer* writer : {&no_app, &no_documents}) {
    EXPECT_THAT(with_workspace(*writer, managed_folder), FailsWith("unknown path"));
    EXPECT_THAT(resolve_command_item(*writer, {"managed", ""}), FailsWith("unknown path"));
  }
  // Neither a load nor a resolution created anything under the temporary folder when a folder was
  // unknown.
  EXPECT_EQ(testing::folder_names(folder.path()), std::vector<std::string>{});
}

TEST_F(WriterState, AThrowingTaskPoisonsTheLockForEveryLaterUser) {
  ASSERT_THAT(with_workspace(writer, managed_folder), Succeeds());
  auto fail_inside = [](library::Workspace&) -> std::expected<void, std::string> {
    throw std::runtime_error("task failed");
  };
  // The exception leaves with_workspace as an exception; it is not turned into an error value.
  EXPECT_THROW((void)with_workspace(writer, fail_inside), std::runtime_error);

  // From here on, every path that takes the lock fails with the poisoned message, including a
  // direct lock().
  EXPECT_THAT(with_workspace(writer, managed_folder), FailsWith(poisoned));
  EXPECT_THAT(resolve_command_item(writer, {"managed", ""}), FailsWith(poisoned));
  EXPECT_THAT(writer.loaded_workspace.lock(), FailsWith(poisoned));
}

TEST_F(WriterState, ResolvesItemsAndPassesTheirErrorsThrough) {
  fs::create_directories(library / "Book");
  testing::write_bytes(library / "Book/ch.md", "# 一\n");
  auto resolved = resolve_command_item(writer, {"managed", "Book/ch.md"});
  ASSERT_THAT(resolved, Succeeds());
  EXPECT_EQ(*resolved, library / "Book/ch.md");

  // The message for a missing file is taken from library::resolve_item itself, so the case below
  // pins only that it passes through unchanged.
  auto expected_error = with_workspace(writer, [](const library::Workspace& workspace) {
    return library::resolve_item(workspace, {"managed", "gone.md"});
  });
  ASSERT_FALSE(expected_error.has_value());
  struct Case {
    model::Item item;
    std::string error;
  };
  // A parent step out of the library and a path into .novel are both INVALID_PATH; a root name the
  // workspace does not have is UNKNOWN_ROOT.
  const Case cases[] = {
      {{"managed", "../outside.md"}, "INVALID_PATH"},
      {{"managed", ".novel/manifest.json"}, "INVALID_PATH"},
      {{"mounted", "a.md"}, "UNKNOWN_ROOT"},
      {{"managed", "gone.md"}, expected_error.error()},
  };
  for (const Case& refusal : cases) {
    SCOPED_TRACE(refusal.item.root + "/" + refusal.item.rel);
    EXPECT_THAT(resolve_command_item(writer, refusal.item), FailsWith(refusal.error));
  }

  // The lock is free again after every resolution.
  EXPECT_THAT(writer.loaded_workspace.lock(), Succeeds());
}

}  // namespace
}  // namespace penwick::ipc
