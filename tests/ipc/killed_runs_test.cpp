// Runs killed in one process (a child killed right before one of its file
// system calls), and what other processes of the program do next: the
// window that was open all along, which keeps working on the library, and
// the start of another process, which settles what the killed run left.
#include <functional>
#include <map>

#include "folder_tidy/folder_tidy.hpp"
#include "ipc/document_commands.hpp"
#include "ipc/folder_commands.hpp"
#include "ipc/mutate.hpp"
#include "library/mounts.hpp"
#include "model/change.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/leftovers.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"
#include "trash/trash.hpp"

namespace penwick::ipc {
namespace {

using testing::Succeeds;

const model::Item chapter{"managed", "a.md"};
const model::Stored typesetting{.revision = text::content_revision("text\n"), .styles = {}, .title_line = false};

// A library holding a.md, tagged "甲" and with a typesetting record, and
// the window open on it.
struct WindowOnLibrary {
  testing::TempFolder folder;
  fs::path app = folder / "app";
  fs::path library = folder / "Documents" / "Penwick" / "文稿箱";
  // Open before a run is killed and after.
  Writer window{WorkspaceFolders{app, library}};

  WindowOnLibrary() {
    EXPECT_THAT(resolve_command_item(window, {"managed", ""}), Succeeds());
    testing::write_bytes(library / "a.md", "text\n");
    EXPECT_THAT(apply_change(window, model::Change{model::Change::Tag{chapter, "甲", false}}), Succeeds());
    model::Manifest manifest = stored_manifest();
    manifest.typography.emplace("a.md", typesetting);
    save(manifest);
  }

  [[nodiscard]] outline_store::RootContext root() const { return {library, library.parent_path() / ".penwick"}; }

  [[nodiscard]] model::Manifest stored_manifest() const {
    auto loaded = outline_store::load_manifest(root());
    EXPECT_THAT(loaded, Succeeds());
    return loaded ? loaded->manifest : model::Manifest{};
  }

  void save(const model::Manifest& manifest) const {
    auto loaded = outline_store::load_manifest(root());
    EXPECT_THAT(loaded, Succeeds());
    if (loaded) {
      EXPECT_THAT(outline_store::save_manifest(root(), manifest, loaded->revision, outline_store::RecordChange::adds),
                  Succeeds());
    }
  }

  // Runs `change` in a child of the window's process, killed right before
  // its `nth` rename.
  void kill_at_rename(const model::Change& change, int nth) {
    testing::InjectedCrash crash(platform::Operation::rename, nth);
    crash([&] { (void)apply_change(window, change); });
    EXPECT_TRUE(crash.fired());
  }

  // The tags that the window's tags view shows.
  [[nodiscard]] model::TagLists shown_tags() {
    auto shown = with_workspace(
        window, [](const library::Workspace& workspace) { return trash::load_materials(workspace, "managed"); });
    EXPECT_THAT(shown, Succeeds());
    return shown ? shown->manifest.tags : model::TagLists{};
  }

  // Another process starts, which settles what killed runs left.
  void start_another_process() const {
    Writer other{WorkspaceFolders{app, library}};
    EXPECT_THAT(resolve_command_item(other, {"managed", ""}), Succeeds());
  }
};

// What the writer does next with the chapter in the window; answers where
// the chapter stands then.
struct NextStep {
  const char* name;
  std::function<std::string(Writer&)> run;
  std::vector<std::string> tags;
};

const NextStep next_steps[] = {
    {"a save, which gives the file a new identity",
     [](Writer& window) {
       auto read = read_document(window, chapter);
       EXPECT_THAT(read, Succeeds());
       if (read) {
         EXPECT_THAT(save_document(window, chapter, read->substr(0, 64), {{5, 5, "more\n"}}), Succeeds());
       }
       return std::string("a.md");
     },
     {"甲"}},
    {"a rename",
     [](Writer& window) {
       EXPECT_THAT(apply_change(window, model::Change{model::Change::Rename{chapter, "a2.md"}}), Succeeds());
       return std::string("a2.md");
     },
     {"甲"}},
    {"a new tag",
     [](Writer& window) {
       EXPECT_THAT(apply_change(window, model::Change{model::Change::Tag{chapter, "新", false}}), Succeeds());
       return std::string("a.md");
     },
     {"甲", "新"}},
};

// A trash killed before the chapter left the tree (the step record's rename,
// then the manifest's, then the chapter's own), and a restore killed once the
// chapter stood in the tree again (the step record's, the manifest's and the
// chapter's renames, then the manifest's again): whatever the writer does
// with the chapter in the window next, and after another process started,
// the chapter has its own tags and typesetting, and nothing of the killed
// run is left.
TEST(KilledRuns, AChapterLeftInTheTreeKeepsItsMetadataWhateverComesNext) {
  struct Killed {
    const char* name;
    bool trashed_first;
    model::Change change;
    int rename;
  };
  const Killed killed_runs[] = {
      {"trash", false, model::Change{model::Change::Trash{chapter}}, 3},
      {"restore", true, model::Change{model::Change::Restore{"managed", "a.md"}}, 4},
  };
  for (const Killed& killed : killed_runs) {
    for (const NextStep& next : next_steps) {
      SCOPED_TRACE(std::string(killed.name) + ", then " + next.name);
      WindowOnLibrary shelf;
      if (killed.trashed_first) {
        ASSERT_THAT(apply_change(shelf.window, model::Change{model::Change::Trash{chapter}}), Succeeds());
      }
      shelf.kill_at_rename(killed.change, killed.rename);
      ASSERT_TRUE(fs::exists(shelf.library / "a.md"));

      const std::string rel = next.run(shelf.window);
      EXPECT_EQ(shelf.shown_tags(), (model::TagLists{{rel, next.tags}}));
      shelf.start_another_process();
      const model::Manifest settled = shelf.stored_manifest();
      EXPECT_EQ(settled.tags, (model::TagLists{{rel, next.tags}}));
      EXPECT_EQ(settled.typography, (model::Typography{{rel, typesetting}}));
      EXPECT_TRUE(settled.trash.empty());
      EXPECT_TRUE(settled.trash_metadata.empty());
      EXPECT_EQ(testing::folder_names(shelf.library / ".novel"),
                (std::vector<std::string>{"manifest.json", "trash"}));
    }
  }
}

// A trash killed once the chapter lay in the trash, before it dropped the
// copy of the chapter's metadata that it left in the tree; the writer then
// makes a new a.md and tags it. That entry's tags differ from the copy, so
// they are its own: the window shows them and another process's start keeps
// them, while the trashed chapter keeps its own under its key.
TEST(KilledRuns, ANewEntrysOwnTagsBesideTheCopyAKilledTrashLeftAreKept) {
  WindowOnLibrary shelf;
  shelf.kill_at_rename(model::Change{model::Change::Trash{chapter}}, 4);
  ASSERT_FALSE(fs::exists(shelf.library / "a.md"));
  ASSERT_THAT(apply_change(shelf.window, model::Change{model::Change::CopyDraft{{"managed", ""}, "new\n", "a"}}),
              Succeeds());
  ASSERT_THAT(apply_change(shelf.window, model::Change{model::Change::Tag{chapter, "乙", false}}), Succeeds());
  const model::TagLists own{{"a.md", {"甲", "乙"}}};
  EXPECT_EQ(shelf.shown_tags(), own);

  shelf.start_another_process();
  const model::Manifest settled = shelf.stored_manifest();
  EXPECT_EQ(settled.tags, own);
  EXPECT_EQ(settled.trash, (std::map<std::string, std::string>{{"a.md", "a.md"}}));
  ASSERT_TRUE(settled.trash_metadata.contains("a.md"));
  EXPECT_EQ(settled.trash_metadata.at("a.md").tags, (model::TagLists{{"", {"甲"}}}));
}

// ---- What killed runs leave behind ----

// The names in the program's own folders that look like its own but are not
// of its forms: a writer's, which no settling may touch.
const char* const writers_own[] = {".tmpnotes.txt", ".tmp12345", "renumber-history/batch-mine/notes.txt",
                                   "renumber-history/.tmpAbc12"};

// Every entry below `novel` that a killed run of the program left: its
// temporary files anywhere, the step record of a trash operation, a move's
// record folder and a tidy's batch without its list.
std::vector<std::string> leftovers_below(const fs::path& novel) {
  std::vector<std::string> found;
  if (!fs::exists(novel)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(novel)) {
    const std::string name = entry.path().filename().string();
    const bool batch = name.starts_with("batch-") && name.size() == 12 && entry.is_directory();
    if ((entry.is_regular_file() && platform::has_form(name, platform::temporary_file_form)) ||
        name == ".penwick-trash-step.json" || name == ".penwick-moves" ||
        (batch && !fs::exists(entry.path() / "files.json"))) {
      found.push_back(entry.path().lexically_relative(novel).string());
    }
  }
  return found;
}

// A killed trash, restore, tidy or move between roots, in either direction,
// leaves nothing in either root's ".novel" once another process has
// started, but for the writer's own files there.
TEST(KilledRuns, AStartRemovesWhatAKilledRunLeftInNovelAndNothingElse) {
  testing::sweep_crashes([](testing::InjectedCrash& crash) {
    WindowOnLibrary shelf;
    const fs::path peer_folder = shelf.folder / "Peer";
    fs::create_directories(peer_folder);
    auto peer = with_workspace(shelf.window, [&](library::Workspace& workspace) {
      return library::mount_folder(workspace, peer_folder, library::MountKind::chosen);
    });
    ASSERT_THAT(peer, Succeeds());
    std::vector<model::Chapter> plan;
    fs::create_directories(shelf.library / "Book");
    for (const char* name : {"1", "2"}) {
      const std::string text = std::string("第9章 ") + name + "\n";
      testing::write_bytes(shelf.library / ("Book/" + std::string(name) + ".md"), text);
      plan.push_back({{"managed", "Book/" + std::string(name) + ".md"}, text::content_revision(text), {{1, 2, name}}});
    }
    for (const fs::path& root : {shelf.library, peer_folder}) {
      for (const char* name : writers_own) {
        fs::create_directories((root / ".novel" / name).parent_path());
        testing::write_bytes(root / ".novel" / name, "mine");
      }
    }

    crash([&] {
      (void)apply_change(shelf.window, model::Change{model::Change::Trash{chapter}});
      (void)apply_change(shelf.window, model::Change{model::Change::Restore{"managed", "a.md"}});
      (void)with_workspace(shelf.window, [&](library::Workspace& workspace) {
        return folder_tidy::apply_folder_tidy(workspace, {"managed", "Book"}, plan);
      });
      (void)apply_change(shelf.window, model::Change{model::Change::Move{{"managed", "Book"}, {*peer, ""}, {}}});
      (void)apply_change(shelf.window, model::Change{model::Change::Move{{*peer, "Book"}, {"managed", ""}, {}}});
    });
    if (!crash.fired()) {  // the whole attempt ran: the sweep covers every step
      EXPECT_EQ(testing::read_bytes(shelf.library / "Book/2.md"), "第2章 2\n");
      EXPECT_TRUE(fs::exists(shelf.library / "a.md"));
    }
    shelf.start_another_process();
    for (const fs::path& root : {shelf.library, peer_folder}) {
      SCOPED_TRACE(root.filename().string());
      EXPECT_EQ(leftovers_below(root / ".novel"), std::vector<std::string>{});
      for (const char* name : writers_own) EXPECT_EQ(testing::read_bytes(root / ".novel" / name), "mine") << name;
    }
  });
}

// ---- Beside the writer's documents ----

// Names in a writer's folder that only look like the program's: another
// program's temporary file (maybe in use), staging folders holding the
// writer's notes, and near misses of the program's forms.
const std::map<std::string, std::string> look_alikes = {
    {".tmpAbC123", "另一个程序的临时文件"},
    {".penwick-move-AbC123/笔记.md", "作者的笔记"},
    {".penwick-split-AbC1/笔记.md", "作者的笔记"},
    {".penwick-migration-AbC123/文稿箱/a.md", "副本"},
    {".penwick-migration-AbC123/笔记.md", "作者的笔记"},
    {".penwick-tmp-AbC12", "差一个字符"},
    {".penwick-move-AbC1234/copy/a.md", "多一个字符"},
};

// What killed runs of the program leave beside documents, by their first
// name there.
const std::map<std::string, std::string> own_leftovers = {
    {".penwick-tmp-Xy12Z9", "正文的新版本"},
    {".penwick-export-Xy12Z9", "导出"},
    {".penwick-move-Qw12Er/copy/第一章.md", "副本"},
    {".penwick-split-Zz12/result/000 卷前/0001 开头.md", "开头"},
    {".penwick-migration-Mm12Nn/文稿箱/a.md", "副本"},
};

// Every operation that cleans up in a writer's folder, there in a mounted
// folder's subfolder (the chosen folder for a migration), takes away what
// the program left and leaves everything else.
TEST(KilledRuns, BesideTheWritersDocumentsOnlyTheProgramsOwnLeftoversGo) {
  const std::string text = "第一章\n正文\n";
  struct Case {
    const char* name;
    // Runs the operation; answers the folder it cleans.
    std::function<fs::path(WindowOnLibrary&, const std::string&)> run;
  };
  const Case cases[] = {
      {"a save",
       [&](WindowOnLibrary& shelf, const std::string& root) {
         const model::Item at{root, "卷一/第一章.md"};
         auto read = read_document(shelf.window, at);
         EXPECT_THAT(read, Succeeds());
         if (read) {
           EXPECT_THAT(save_document(shelf.window, at, read->substr(0, 64), {{0, 0, "序\n"}}), Succeeds());
         }
         return shelf.folder / "Shared/卷一";
       }},
      {"a new document",
       [](WindowOnLibrary& shelf, const std::string& root) {
         EXPECT_THAT(apply_change(shelf.window, model::Change{model::Change::NewDocument{{root, "卷一"}, false}}),
                     Succeeds());
         return shelf.folder / "Shared/卷一";
       }},
      {"a split",
       [&](WindowOnLibrary& shelf, const std::string& root) {
         EXPECT_THAT(apply_change(shelf.window,
                                  model::Change{model::Change::Split{{root, "卷一/第一章.md"}, {root, "卷一"},
                                                                     text::content_revision(text),
                                                                     {{0, "第一章", "", 0}}}}),
                     Succeeds());
         return shelf.folder / "Shared/卷一";
       }},
      {"a move from another root",
       [](WindowOnLibrary& shelf, const std::string& root) {
         EXPECT_THAT(apply_change(shelf.window, model::Change{model::Change::Move{chapter, {root, "卷一"}, {}}}),
                     Succeeds());
         return shelf.folder / "Shared/卷一";
       }},
      {"the settling of a killed tidy",
       [&](WindowOnLibrary& shelf, const std::string&) {
         const fs::path history = shelf.folder / "Shared/.novel/renumber-history";
         fs::create_directories(history / "batch-Tidy01");
         testing::write_bytes(history / "batch-Tidy01/manifest.json", "{}");
         testing::write_bytes(history / "batch-Tidy01/files.json",
                              R"([{"after":")" + text::content_revision("第1章\n正文\n") + R"(","before":")" +
                                  text::content_revision(text) + R"(","path":"卷一/第一章.md"}])");
         testing::write_bytes(history / "pending.json", R"({"batch":"batch-Tidy01"})");
         shelf.start_another_process();
         EXPECT_FALSE(fs::exists(history / "pending.json"));
         return shelf.folder / "Shared/卷一";
       }},
      {"a migration of the library",
       [](WindowOnLibrary& shelf, const std::string&) {
         EXPECT_THAT(attach_folder(shelf.window, shelf.folder / "新家", model::FolderAction::migrate), Succeeds());
         return shelf.folder / "新家";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowOnLibrary shelf;
    fs::create_directories(shelf.folder / "Shared/卷一");
    fs::create_directories(shelf.folder / "新家");
    testing::write_bytes(shelf.folder / "Shared/卷一/第一章.md", text);
    auto shared = with_workspace(shelf.window, [&](library::Workspace& workspace) {
      return library::mount_folder(workspace, shelf.folder / "Shared", library::MountKind::chosen);
    });
    ASSERT_THAT(shared, Succeeds());
    for (const fs::path& place : {shelf.folder / "Shared/卷一", shelf.folder / "新家"}) {
      for (const auto& planted : {look_alikes, own_leftovers}) {
        for (const auto& [rel, bytes] : planted) {
          fs::create_directories((place / rel).parent_path());
          testing::write_bytes(place / rel, bytes);
        }
      }
    }

    const fs::path cleaned = c.run(shelf, *shared);
    for (const auto& [rel, bytes] : look_alikes) {
      EXPECT_EQ(fs::exists(cleaned / rel) ? testing::read_bytes(cleaned / rel) : "gone", bytes) << rel;
    }
    for (const auto& [rel, bytes] : own_leftovers) {
      const fs::path first = cleaned / fs::path(rel).begin()->string();
      EXPECT_FALSE(fs::exists(first)) << rel;
    }
  }
}

}  // namespace
}  // namespace penwick::ipc
