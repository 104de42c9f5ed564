// Several processes of the program on one library, as when the window and
// the command-line caller (or two windows) run at once: every change a
// process acknowledges must be on disk afterwards, a process killed while it
// holds a lock must not block the next, and a save must never land where a
// move has just left.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "entries/entries.hpp"
#include "ipc/document_commands.hpp"
#include "ipc/mutate.hpp"
#include "library/mounts.hpp"
#include "model/change.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/folder_lock.hpp"
#include "search/index.hpp"
#include "support/novel_text.hpp"
#include "support/test_support.hpp"

extern char** environ;

namespace penwick::ipc {
namespace {

using namespace std::chrono_literals;
using testing::Succeeds;

// A program started with its standard output and error read through one pipe.
class Process {
 public:
  explicit Process(const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    EXPECT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    output_ = pipe_ends[0];
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    (void)wait();
    if (output_ >= 0) ::close(output_);
  }

  // Whether the program has not ended yet.
  bool running() {
    if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }

  // The next line of output, without its line break.
  std::string read_line() {
    std::string line;
    char c = 0;
    while (::read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  // Waits for the end: the exit code, and the rest of the output.
  int wait() {
    char buffer[4096];
    for (ssize_t got; (got = ::read(output_, buffer, sizeof buffer)) > 0;) rest_.append(buffer, got);
    if (pid_ > 0) ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  [[nodiscard]] const std::string& rest() const { return rest_; }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  int output_ = -1;
  std::string rest_;
};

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
  fs::create_directories(library / "Book");
  testing::write_bytes(library / "Book/Ch.md", "chapter\n");
  fs::create_directories(folder / "Peer/Dest");
  auto workspace = library::load_workspace(app, library);
  ASSERT_THAT(workspace, Succeeds());
  auto peer = library::mount_folder(*workspace, folder / "Peer", library::MountKind::chosen);
  ASSERT_THAT(peer, Succeeds());

  // The move's record is its first rename, the copy's the second, the target
  // manifest's the third.
  testing::StoppedChild move(platform::Operation::rename, 3, [&] {
    return entries::move_entry(*workspace, {"managed", "Book"}, {*peer, "Dest"}, std::nullopt, std::nullopt)
        .has_value();
  });
  ASSERT_TRUE(move.stopped());
  ASSERT_TRUE(fs::exists(folder / "Peer/Dest/Book/Ch.md"));

  Writer writer(WorkspaceFolders{app, library});
  const model::Item chapter{"managed", "Book/Ch.md"};
  auto read = read_document(writer, chapter);
  ASSERT_THAT(read, Succeeds());
  platform::set_lock_wait(300ms);
  EXPECT_THAT(save_document(writer, chapter, read->substr(0, 64), {{8, 8, "edited\n"}}),
              testing::FailsWith("LIBRARY_BUSY"));
  platform::set_lock_wait(platform::default_lock_wait);

  ASSERT_TRUE(move.finish());
  EXPECT_EQ(testing::read_bytes(folder / "Peer/Dest/Book/Ch.md"), "chapter\n");
  EXPECT_EQ(testing::read_bytes(library / ".novel/trash/Book/Ch.md"), "chapter\n");
  // Saved again, the chapter is no longer there: an error, not a lost edit.
  EXPECT_FALSE(save_document(writer, chapter, read->substr(0, 64), {{8, 8, "edited\n"}}).has_value());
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
