// Several processes of the program on one library, as when the window and
// the command-line caller (or two windows) run at once: every change a
// process acknowledges must be on disk afterwards, a process killed while it
// holds a lock must not block the next, and a save must never land where a
// move has just left.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <set>
#include <thread>

#include "entries/entries.hpp"
#include "entries/pending_move.hpp"
#include "folder_tidy/folder_tidy.hpp"
#include "ipc/document_commands.hpp"
#include "ipc/mutate.hpp"
#include "library/mounts.hpp"
#include "model/change.hpp"
#include "outline_store/manifest_store.hpp"
#include "text/revision.hpp"
#include "platform/folder_lock.hpp"
#include "process.hpp"
#include "search/index.hpp"
#include "support/novel_text.hpp"
#include "support/test_support.hpp"

namespace penwick::ipc {
namespace {

using namespace std::chrono_literals;
using testing::Succeeds;

using testing::Process;

class Processes : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path app = folder / "app";
  fs::path documents = folder / "Documents";
  fs::path library = documents / "Penwick" / "文稿箱";

  void SetUp() override {
    Process first(call_arguments("workspace", "{}"));
    ASSERT_EQ(first.wait(), 0) << first.rest();
  }

  std::vector<std::string> call_arguments(std::string_view name, std::string_view json) const {
    return {PENWICK_CALL, "--app-folder", app.string(), "--documents", documents.string(), std::string(name),
            std::string(json)};
  }

  static std::string item(std::string_view rel) { return R"({"root":"managed","rel":")" + std::string(rel) + R"("})"; }

  // Runs every change in a process of its own, all at once, and answers for
  // each whether it was acknowledged; a change that was not must have been
  // refused as busy.
  std::vector<bool> mutate_at_once(const std::vector<std::string>& changes) const {
    std::vector<std::unique_ptr<Process>> running;
    for (const std::string& change : changes) {
      running.push_back(std::make_unique<Process>(call_arguments("mutate", R"({"op":)" + change + "}")));
    }
    std::vector<bool> acknowledged;
    for (auto& process : running) {
      const int code = process->wait();
      if (code != 0) {
        EXPECT_EQ(process->rest(), "LIBRARY_BUSY\n");
      }
      acknowledged.push_back(code == 0);
    }
    return acknowledged;
  }

  // A move of the library's folder `name` (one chapter) into the folder
  // `dest` of the newly mounted "Peer", held in another process once its
  // copy stands there: the move's record is its first rename, the copy's the
  // second, the target manifest's the third.
  std::unique_ptr<testing::StoppedChild> hold_move_into_peer(std::string_view name, std::string_view dest) const {
    fs::create_directories(library / name);
    testing::write_bytes(library / name / "Ch.md", "chapter\n");
    fs::create_directories(folder / "Peer" / dest);
    auto workspace = library::load_workspace(app, library);
    EXPECT_THAT(workspace, Succeeds());
    auto peer = library::mount_folder(*workspace, folder / "Peer", library::MountKind::chosen);
    EXPECT_THAT(peer, Succeeds());
    auto move = std::make_unique<testing::StoppedChild>(platform::Operation::rename, 3, [&] {
      return entries::move_entry(*workspace, {"managed", std::string(name)}, {*peer, std::string(dest)},
                                 std::nullopt, std::nullopt)
          .has_value();
    });
    EXPECT_TRUE(move->stopped());
    EXPECT_TRUE(fs::exists(folder / "Peer" / dest / name / "Ch.md"));
    return move;
  }

  [[nodiscard]] model::Manifest manifest() const {
    auto loaded = outline_store::load_manifest({library, documents / "Penwick" / ".penwick"});
    EXPECT_THAT(loaded, Succeeds());
    return loaded ? loaded->manifest : model::Manifest{};
  }
};

constexpr int at_once = 10;

TEST_F(Processes, EveryAcknowledgedTrashIsListedWithItsEntry) {
  std::vector<std::string> changes;
  for (int i = 0; i < at_once; ++i) {
    testing::write_bytes(library / ("d" + std::to_string(i) + ".md"), "text " + std::to_string(i));
    changes.push_back(R"({"kind":"trash","at":)" + item("d" + std::to_string(i) + ".md") + "}");
  }
  const std::vector<bool> acknowledged = mutate_at_once(changes);
  const model::Manifest after = manifest();
  for (int i = 0; i < at_once; ++i) {
    const std::string name = "d" + std::to_string(i) + ".md";
    SCOPED_TRACE(name);
    EXPECT_EQ(after.trash.contains(name), acknowledged[i]);
    EXPECT_EQ(fs::exists(library / ".novel/trash" / name), acknowledged[i]);
    EXPECT_EQ(fs::exists(library / name), !acknowledged[i]);
  }
  for (const std::string& name : testing::folder_names(library / ".novel/trash")) {
    EXPECT_TRUE(after.trash.contains(name)) << name;
  }
}

TEST_F(Processes, EveryAcknowledgedTagAndIdeaIsKept) {
  std::vector<std::string> changes;
  for (int i = 0; i < at_once; ++i) {
    const std::string rel = "d" + std::to_string(i) + ".md";
    testing::write_bytes(library / rel, "text");
    changes.push_back(R"({"kind":"tag","at":)" + item(rel) + R"(,"tag":"t)" + std::to_string(i) +
                      R"(","remove":false})");
    changes.push_back(R"({"kind":"note","root":"managed","text":"idea )" + std::to_string(i) + R"("})");
  }
  const std::vector<bool> acknowledged = mutate_at_once(changes);
  const model::Manifest after = manifest();
  const std::set<std::string> ideas(after.notes.begin(), after.notes.end());
  for (int i = 0; i < at_once; ++i) {
    SCOPED_TRACE(i);
    const auto tags = after.tags.find("d" + std::to_string(i) + ".md");
    EXPECT_EQ(tags != after.tags.end(), acknowledged[2 * i]);
    EXPECT_EQ(ideas.contains("idea " + std::to_string(i)), acknowledged[2 * i + 1]);
  }
}

TEST_F(Processes, EveryAcknowledgedPeerIsMounted) {
  std::vector<std::string> changes;
  for (int i = 0; i < at_once; ++i) changes.push_back(R"({"kind":"newPeer","name":"Peer )" + std::to_string(i) + R"("})");
  const std::vector<bool> acknowledged = mutate_at_once(changes);
  auto settings = model::read_settings(testing::read_bytes(app / "workspace-v11.json"));
  ASSERT_THAT(settings, Succeeds());
  std::set<fs::path> mounted;
  for (const model::Mount& mount : settings->external) mounted.insert(mount.path.filename());
  for (int i = 0; i < at_once; ++i) {
    EXPECT_EQ(mounted.contains("Peer " + std::to_string(i)), acknowledged[i]) << i;
  }
  // No folder beside the library that is not mounted.
  for (const std::string& name : testing::folder_names(library.parent_path())) {
    if (name != "文稿箱" && name != ".penwick") {
      EXPECT_TRUE(mounted.contains(name)) << name;
    }
  }
}

// Two windows read one revision and save different edits at the same moment:
// exactly one is acknowledged, the other answers "CONFLICT", and the file
// holds the acknowledged edit.
TEST_F(Processes, OfTwoSavesFromOneRevisionExactlyOneIsAcknowledged) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    testing::write_bytes(library / "story.md", "start\n");
    const fs::path go = folder / ("go" + std::to_string(round));
    const auto saving = [&](std::string_view text) {
      return std::make_unique<Process>(std::vector<std::string>{SAVE_RACE, app.string(), documents.string(),
                                                                "story.md", std::string(text), go.string()});
    };
    auto first = saving("first\n");
    auto second = saving("second\n");
    ASSERT_EQ(first->read_line(), "read");
    ASSERT_EQ(second->read_line(), "read");
    testing::write_bytes(go, "");
    const std::string first_answer = first->read_line();
    const std::string second_answer = second->read_line();

    const std::multiset<std::string> answers{first_answer, second_answer};
    EXPECT_EQ(answers, (std::multiset<std::string>{"CONFLICT", "saved"}));
    const std::string winner = first_answer == "saved" ? "first\n" : "second\n";
    EXPECT_EQ(testing::read_bytes(library / "story.md"), "start\n" + winner);
  }
}

// A lock holder that dies lets go at once: the next process works.
TEST_F(Processes, AKilledLockHolderDoesNotBlockTheNext) {
  testing::write_bytes(library / "d.md", "text");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    auto lock = platform::FolderLock::take(library, platform::LockRank::root);
    (void)::write(ready[1], lock && lock->holds() ? "y" : "n", 1);
    for (;;) ::pause();
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');

  // Meanwhile a change is refused as busy, never done silently.
  platform::set_lock_wait(300ms);
  Writer writer(WorkspaceFolders{app, library});
  const model::Change tag{model::Change::Tag{{"managed", "d.md"}, "busy", false}};
  EXPECT_THAT(apply_change(writer, tag), testing::FailsWith("LIBRARY_BUSY"));
  platform::set_lock_wait(platform::default_lock_wait);

  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  Process next(call_arguments("mutate", R"({"op":{"kind":"tag","at":)" + item("d.md") +
                                            R"(,"tag":"after","remove":false}})"));
  EXPECT_EQ(next.wait(), 0) << next.rest();
  EXPECT_EQ(manifest().tags.at("d.md"), std::vector<std::string>{"after"});
}

// A move of the book into another root is held between placing its copy and
// trashing the source: a save of a chapter then waits for the move instead of
// landing in the source, where only the trash would keep it.
TEST_F(Processes, ASaveNeverLandsBetweenTheCopyAndTheTrashingOfAMove) {
  const auto move = hold_move_into_peer("Book", "Dest");
  ASSERT_TRUE(move->stopped());

  Writer writer(WorkspaceFolders{app, library});
  const model::Item chapter{"managed", "Book/Ch.md"};
  auto read = read_document(writer, chapter);
  ASSERT_THAT(read, Succeeds());
  platform::set_lock_wait(300ms);
  EXPECT_THAT(save_document(writer, chapter, read->substr(0, 64), {{8, 8, "edited\n"}}),
              testing::FailsWith("LIBRARY_BUSY"));
  platform::set_lock_wait(platform::default_lock_wait);

  ASSERT_TRUE(move->finish());
  EXPECT_EQ(testing::read_bytes(folder / "Peer/Dest/Book/Ch.md"), "chapter\n");
  EXPECT_EQ(testing::read_bytes(library / ".novel/trash/Book/Ch.md"), "chapter\n");
  // Saved again, the chapter is no longer there: an error, not a lost edit.
  EXPECT_FALSE(save_document(writer, chapter, read->substr(0, 64), {{8, 8, "edited\n"}}).has_value());
}

// A tidy of "卷" is held in another process once it wrote its last chapter,
// before its pending record goes. This process, loaded meanwhile (its load
// cannot settle a tidy that still runs), renames a chapter, waiting for the
// tidy's lock, and the tidy is killed. The rename settles the tidy before it
// moves the chapter: the folder is wholly old, the renamed chapter too, also
// after the next start.
TEST_F(Processes, ARenameWaitingForAKilledTidyLeavesTheFolderWhole) {
  const std::string chapters[] = {"第3章 风起\n", "第7章 云涌\n", "第9章 雨落\n"};
  std::vector<model::Chapter> plan;
  fs::create_directories(library / "卷");
  for (int n = 0; n < 3; ++n) {
    const std::string rel = "卷/0" + std::to_string(n + 1) + ".md";
    testing::write_bytes(library / rel, chapters[n]);
    plan.push_back({{"managed", rel}, text::content_revision(chapters[n]), {{1, 2, std::to_string(n + 1)}}});
  }
  auto tidy = std::make_unique<testing::StoppedChild>(platform::Operation::remove, 1, [&] {
    auto workspace = library::load_workspace(app, library);
    return workspace && folder_tidy::apply_folder_tidy(*workspace, {"managed", "卷"}, plan).has_value();
  });
  ASSERT_TRUE(tidy->stopped());
  const fs::path pending = library / ".novel/renumber-history/pending.json";
  ASSERT_TRUE(fs::exists(pending));
  ASSERT_EQ(testing::read_bytes(library / "卷/03.md"), "第3章 雨落\n");

  Writer writer(WorkspaceFolders{app, library});
  ASSERT_THAT(resolve_command_item(writer, {"managed", "卷/03.md"}), Succeeds());
  std::expected<model::Outcome, std::string> renamed = std::unexpected(std::string("not run"));
  std::thread renaming(
      [&] { renamed = apply_change(writer, model::Change{model::Change::Rename{{"managed", "卷/03.md"}, "03b.md"}}); });
  tidy.reset();  // killed
  renaming.join();
  ASSERT_THAT(renamed, Succeeds());

  const auto expect_wholly_old = [&] {
    EXPECT_EQ(testing::read_bytes(library / "卷/01.md"), chapters[0]);
    EXPECT_EQ(testing::read_bytes(library / "卷/02.md"), chapters[1]);
    EXPECT_EQ(testing::read_bytes(library / "卷/03b.md"), chapters[2]);
    EXPECT_FALSE(fs::exists(pending));
  };
  expect_wholly_old();
  Process next(call_arguments("workspace", "{}"));
  ASSERT_EQ(next.wait(), 0) << next.rest();
  expect_wholly_old();
}

// ---- Records that another process is still working from ----

// A mounted folder whose ".novel" leads to the library's: the library's
// records are seen through it, but they are not the folder's, and their
// makers may still be at work.
class ThroughALink : public Processes {
 protected:
  fs::path shared = folder / "Shared";

  void SetUp() override {
    Processes::SetUp();
    fs::create_directories(shared);
    fs::create_directory_symlink(library / ".novel", shared / ".novel");
    auto workspace = library::load_workspace(app, library);
    ASSERT_THAT(workspace, Succeeds());
    ASSERT_THAT(library::mount_folder(*workspace, shared, library::MountKind::chosen), Succeeds());
  }

  // A start of the caller, which settles what it finds in every root.
  void start_another_process() const {
    Process other(call_arguments("workspace", "{}"));
    EXPECT_EQ(other.wait(), 0) << other.rest();
  }
};

TEST_F(ThroughALink, AStartLeavesARunningTidyToItsProcess) {
  const std::string chapters[] = {"第5章\n", "第6章\n", "第7章\n"};
  std::vector<model::Chapter> plan;
  for (int n = 0; n < 3; ++n) {
    const std::string rel = "Book/c" + std::to_string(n + 1) + ".md";
    fs::create_directories(library / "Book");
    testing::write_bytes(library / rel, chapters[n]);
    plan.push_back({{"managed", rel}, text::content_revision(chapters[n]), {{1, 2, std::to_string(n + 1)}}});
  }
  // Held once the first chapter is written: three backups, the batch's two
  // lists and the pending record come first.
  testing::StoppedChild tidy(platform::Operation::rename, 8, [&] {
    auto workspace = library::load_workspace(app, library);
    return workspace && folder_tidy::apply_folder_tidy(*workspace, {"managed", "Book"}, plan).has_value();
  });
  ASSERT_TRUE(tidy.stopped());
  const fs::path pending = library / ".novel/renumber-history/pending.json";
  ASSERT_TRUE(fs::exists(pending));
  ASSERT_EQ(testing::read_bytes(library / "Book/c1.md"), "第1章\n");

  start_another_process();
  EXPECT_TRUE(fs::exists(pending));
  EXPECT_EQ(testing::read_bytes(library / "Book/c1.md"), "第1章\n");

  ASSERT_TRUE(tidy.finish());
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(testing::read_bytes(library / ("Book/c" + std::to_string(n + 1) + ".md")),
              "第" + std::to_string(n + 1) + "章\n");
  }
  EXPECT_FALSE(fs::exists(pending));
}

// The move is killed after the other start: the library's record, left
// alone, lets the next start finish it.
TEST_F(ThroughALink, AStartLeavesARunningMoveToItsProcess) {
  {
    const auto move = hold_move_into_peer("Vol", "");
    ASSERT_TRUE(move->stopped());
    start_another_process();
    EXPECT_TRUE(fs::exists(entries::pending_moves_folder(library)));
  }  // killed here

  start_another_process();
  EXPECT_FALSE(fs::exists(library / "Vol"));
  EXPECT_EQ(testing::read_bytes(folder / "Peer/Vol/Ch.md"), "chapter\n");
  EXPECT_EQ(testing::read_bytes(library / ".novel/trash/Vol/Ch.md"), "chapter\n");
  EXPECT_FALSE(fs::exists(entries::pending_moves_folder(library)));
}

// A process whose workspace was loaded before another process mounted a
// folder and began moving into it: the record names a root it does not know,
// which is not a root the writer took out, so it stays for the mover.
TEST_F(Processes, AProcessThatDoesNotKnowARootLeavesMovesIntoItAlone) {
  testing::write_bytes(library / "Other.md", "other\n");
  Writer earlier(WorkspaceFolders{app, library});
  ASSERT_THAT(resolve_command_item(earlier, {"managed", "Other.md"}), Succeeds());
  {
    const auto move = hold_move_into_peer("Vol", "");
    ASSERT_TRUE(move->stopped());
    // A rename settles every root first, then waits for the library, which
    // the move holds.
    platform::set_lock_wait(300ms);
    EXPECT_THAT(apply_change(earlier, model::Change{model::Change::Rename{{"managed", "Other.md"}, "Renamed.md"}}),
                testing::FailsWith("LIBRARY_BUSY"));
    platform::set_lock_wait(platform::default_lock_wait);
    EXPECT_TRUE(fs::exists(entries::pending_moves_folder(library)));
  }  // killed here

  Process next(call_arguments("workspace", "{}"));
  ASSERT_EQ(next.wait(), 0) << next.rest();
  EXPECT_NE(fs::exists(library / "Vol"), fs::exists(folder / "Peer/Vol"));
  EXPECT_FALSE(fs::exists(entries::pending_moves_folder(library)));
}

// A first search of a library that holds a manuscript of two million
// characters, a second search in another process started while the first
// writes the index, and the window's statistics stored every 0.1 s
// meanwhile: none of them fails on the other's lock, and both searches
// answer alike.
TEST_F(Processes, TwoSearchesBuildOneIndexWhileStatisticsAreStored) {
  testing::NovelText novel(38);
  for (int i = 1; i <= 20; ++i) {
    testing::write_bytes(library / ("第" + std::to_string(i) + "章.md"), novel.chapter(i, 4000));
  }
  std::string manuscript;
  for (int number = 1; manuscript.size() < 6'000'000; ++number) manuscript += novel.chapter(number, 4000);
  testing::write_bytes(library / "长篇.md", manuscript);
  const fs::path index = documents / "Penwick" / ".penwick";
  const std::string query = R"({"at":{"root":"managed","rel":""},"query":"山路"})";

  Process first(call_arguments("find_in_library", query));
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (!fs::exists(index / "index.sqlite-wal") && first.running()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(1ms);
  }
  std::unique_ptr<Process> second;
  int stores = 0;
  for (; first.running() || (second && second->running()); ++stores) {
    const model::Metrics metrics{static_cast<std::size_t>(stores), 1, 1, {}};
    EXPECT_THAT(search::store_analysis(index, "统计.md", "r" + std::to_string(stores), metrics), Succeeds());
    if (!second) second = std::make_unique<Process>(call_arguments("find_in_library", query));
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GT(stores, 1);
  ASSERT_EQ(first.wait(), 0) << first.rest();
  ASSERT_EQ(second->wait(), 0) << second->rest();
  EXPECT_EQ(second->rest(), first.rest());
  Process third(call_arguments("find_in_library", query));
  ASSERT_EQ(third.wait(), 0) << third.rest();
  EXPECT_EQ(third.rest(), first.rest());
}

}  // namespace
}  // namespace penwick::ipc
