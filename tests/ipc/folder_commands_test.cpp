/*
 * Tests the pick_folder and repair_scope commands. Each opens a folder dialog through the
 * fixture's dialogs and then acts on the chosen folder. mount adds the folder as a root and
 * selects it, migrate moves the managed library into it, and repair makes an unreachable root
 * usable again. Replies are checked through their selection and tree members and through the
 * workspace file in the app folder. That file must stay byte for byte the same when a pick is
 * cancelled, refused or fails.
 */
#include <cerrno>

#include "command_fixture.hpp"
#include "errors/errors.hpp"
#include "library/workspace.hpp"
#include "model/workspace.hpp"

namespace penwick::ipc {
namespace {

using testing::ScopedFailure;

class FolderPicking : public CommandFixture {
 protected:
  void SetUp() override {
    load();
    // shelf starts out empty; migration must leave it empty when its copy fails.
    fs::create_directory(shelf);
  }

  Reply pick(std::string_view action, const std::optional<fs::path>& choice) {
    // With no choice queued, the dialog answers as cancelled.
    if (choice) dialogs.answer_next({*choice});
    return call("pick_folder", R"({"action":")" + std::string(action) + R"(","en":false})");
  }
  Reply repair(const fs::path& choice) {
    dialogs.answer_next({choice});
    return call("repair_scope", R"({"en":true})");
  }

  // The roots of a tree as id and path: of an Outcome's, or of the tree
  // that `workspace` answers.
  static std::vector<std::pair<std::string, fs::path>> roots_of(const Reply& reply) {
    // An Outcome carries its tree in a "tree" member. When that member is empty, the whole body is
    // read as a tree, the form in which workspace answers.
    const std::string outcome_tree = member(reply, "tree");
    auto tree = json::read_text<json::RecordOf<model::Tree>>(outcome_tree.empty() ? reply.body : outcome_tree);
    std::vector<std::pair<std::string, fs::path>> found;
    // A body that does not read as a tree gives an empty list instead of an error.
    for (const model::Root& root : tree ? tree->roots : std::vector<model::Root>())
      found.emplace_back(root.id, root.path);
    return found;
  }

  std::string workspace_file() const { return testing::read_bytes(app_folder / library::workspace_file_name); }

  fs::path shelf = folder / "Shelf";
};

TEST_F(FolderPicking, TheDialogIsTitledForTheActionAndCancellingChangesNothing) {
  const std::string stored = workspace_file();
  const struct {
    std::string_view command;
    std::string_view arguments;
    std::string_view title;
  } cases[] = {
      {"pick_folder", R"({"action":"mount","en":true})", "Add Folder"},
      {"pick_folder", R"({"action":"mount","en":false})", "添加文件夹"},
      {"pick_folder", R"({"action":"migrate","en":true})", "Choose the new library location"},
      {"pick_folder", R"({"action":"migrate","en":false})", "选择文稿箱的新存放位置"},
      {"repair_scope", R"({"en":true})", "Add Folder"},
      {"repair_scope", R"({"en":false})", "添加文件夹"},
  };
  for (const auto& [command, arguments, title] : cases) {
    SCOPED_TRACE(arguments);
    // No answer is queued, so each dialog is cancelled and each command answers null.
    EXPECT_EQ(call(command, std::string(arguments)), json_reply("null"));
    // The request carries only a title, chosen by action and language. repair_scope uses mount's
    // title.
    EXPECT_EQ(dialogs.requests().back(), DialogRequest{.title = std::string(title)});
  }
  EXPECT_EQ(workspace_file(), stored);
  // Cancelling left the single root as the only one.
  EXPECT_EQ(roots_of(call("workspace")).size(), 1u);
}

TEST_F(FolderPicking, BadArgumentsAreAnsweredBeforeAnyDialogOpens) {
  // Action names are case-sensitive, so "Mount" is refused. Only the first 53 characters of the
  // message are compared.
  EXPECT_EQ(call("pick_folder", R"({"action":"Mount","en":false})").body.substr(0, 53),
            "invalid args `action` for command `pick_folder`: unkn");
  EXPECT_EQ(call("repair_scope", "{}"),
            error_reply("invalid args `en` for command `repair_scope`: command repair_scope missing required key en"));
  // Argument errors are answered before any dialog request is made.
  EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(FolderPicking, AMountedFolderBecomesARootThatIsSelected) {
  const Reply mounted = pick("mount", shelf);
  ASSERT_EQ(mounted.form, Reply::Form::json) << mounted.body;
  // The selection is an item's JSON. `{"root":"` takes 9 characters, so the 20-character root id
  // starts at index 9.
  const std::string id = member(mounted, "selection").substr(9, 20);
  // The selection is the root itself, with an empty rel.
  EXPECT_EQ(member(mounted, "selection"), item(id, ""));
  EXPECT_EQ(roots_of(mounted).back(), std::pair(id, shelf));
  // The new root is not managed, not a peer, and online.
  EXPECT_TRUE(mounted.body.contains(R"("managed":false,"peer":false,"online":true)"));
  EXPECT_TRUE(workspace_file().contains(shelf.string()));

  // Choosing a root's folder again adds nothing and selects that root.
  EXPECT_EQ(pick("mount", shelf), mounted);
  // Choosing the library's own folder selects the managed root.
  EXPECT_EQ(member(pick("mount", library), "selection"), item("managed", ""));
  // Neither repeat pick added a root, so the managed root and shelf remain.
  EXPECT_EQ(roots_of(call("workspace")).size(), 2u);
}

TEST_F(FolderPicking, RepairingARootOutOfReachMakesItUsableAgain) {
  const std::string id = member(pick("mount", shelf), "selection").substr(9, 20);
  auto lost = with_workspace(writer, [&](library::Workspace& workspace) -> std::expected<void, std::string> {
    // This marks the root unreachable directly in the workspace, so materials answers ACCESS until
    // the root is repaired.
    workspace.reachable[id] = false;
    return {};
  });
  ASSERT_TRUE(lost.has_value());
  ASSERT_EQ(call("materials", R"({"root":")" + id + R"("})"), error_reply("ACCESS"));

  // Repairing with the same folder selects the root by its old id.
  EXPECT_EQ(member(repair(shelf), "selection"), item(id, ""));
  EXPECT_EQ(call("materials", R"({"root":")" + id + R"("})").form, Reply::Form::json);
}

TEST_F(FolderPicking, FoldersThatOverlapARootOrAreNoFolderAreRefused) {
  ASSERT_EQ(pick("mount", shelf).form, Reply::Form::json);
  const std::string stored = workspace_file();
  fs::create_directories(library / "Book");
  fs::create_directories(shelf / "Inner");
  testing::write_bytes(folder / "note.md", "x");
  const struct {
    fs::path choice;
    std::string_view error;
  } cases[] = {
      {library / "Book", "OVERLAP"},      {folder / "Documents", "OVERLAP"},
      {shelf / "Inner", "OVERLAP"},       {folder.path(), "OVERLAP"},
      {folder / "note.md", "NOT_FOLDER"}, {folder / "missing", "No such file or directory (os error 2)"},
  };
  for (const auto& [choice, error] : cases) {
    SCOPED_TRACE(choice);
    EXPECT_EQ(pick("mount", choice), error_reply(std::string(error)));
  }
  // No refusal touched the stored workspace.
  EXPECT_EQ(workspace_file(), stored);
}

TEST_F(FolderPicking, MigratingMovesTheLibraryIntoTheChosenFolder) {
  write("Book/第一章.md", "正文");
  const Reply migrated = pick("migrate", shelf);
  ASSERT_EQ(migrated.form, Reply::Form::json) << migrated.body;
  EXPECT_EQ(member(migrated, "selection"), item("managed", ""));
  // The managed root now points at a library folder made inside the chosen one.
  EXPECT_EQ(roots_of(migrated).front(), std::pair(std::string("managed"), shelf / "文稿箱"));
  EXPECT_EQ(testing::read_bytes(shelf / "文稿箱" / "Book" / "第一章.md"), "正文");
  // The read's body past its 64-byte revision is the text, which shows that reads now find the
  // moved document.
  EXPECT_EQ(call("read_document", R"({"at":)" + item("Book/第一章.md") + "}").body.substr(64), "正文");
}

TEST_F(FolderPicking, AMigrationWhoseCopyFailsLeavesTheLibraryWhereItWas) {
  write("Book/第一章.md", "正文");
  const std::string stored = workspace_file();
  {
    // The first copy fails with EIO, and the pick answers that error's text.
    ScopedFailure copy_fails(platform::Operation::copy, 1, EIO);
    EXPECT_EQ(pick("migrate", shelf), error_reply(errors::io_error_text(EIO)));
  }
  // Nothing copied stays in shelf, and the workspace file and the managed root's path are
  // unchanged.
  EXPECT_TRUE(fs::is_empty(shelf));
  EXPECT_EQ(workspace_file(), stored);
  EXPECT_EQ(roots_of(call("workspace")).front(), std::pair(std::string("managed"), library));
  EXPECT_EQ(testing::read_bytes(library / "Book" / "第一章.md"), "正文");
}

}  // namespace
}  // namespace penwick::ipc
