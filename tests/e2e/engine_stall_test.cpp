// A Pinyin engine whose daemon stalls or dies while the writer types, in the
// real window with the engines Debian ships: every key reaches the manuscript
// once, through the engine or as a plain key, and the window answers again
// within seconds however long the daemon stays stopped.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;

// One engine's daemon on a session bus of its own.
class Engine {
 public:
  enum class Kind { ibus, fcitx5 };

  Engine(Kind kind, const fs::path& folder)
      : folder_(folder), session_bus_("unix:path=" + (folder / "session-bus").string()),
        ibus_address_("unix:path=" + (folder / "ibus").string()) {
    fs::create_directories(folder / "config" / "fcitx5");
    bus_ = start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + session_bus_});
    EXPECT_TRUE(eventually([&] { return fs::exists(folder / "session-bus"); })) << "the session bus never opened";
    if (kind == Kind::ibus) {
      daemon_ = start({"ibus-daemon", "--panel=disable", "--emoji-extension=disable", "--xim=no",
                       "--address=" + ibus_address_});
      EXPECT_TRUE(eventually([&] { return fs::exists(folder / "ibus"); })) << "ibus never opened its bus";
      static_cast<void>(wait_for(start({"ibus", "engine", "libpinyin"})));
      const std::string ask = "IBUS_ADDRESS=" + ibus_address_ + " ibus engine 2>/dev/null";
      EXPECT_TRUE(eventually([&] { return run_command(ask) == "libpinyin"; }, 30s)) << "libpinyin never came on";
      environment_ = {"GTK_IM_MODULE=ibus", "IBUS_ADDRESS=" + ibus_address_};
    } else {
      penwick::testing::write_bytes(folder / "config" / "fcitx5" / "profile",
                                    "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
                                    "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                    "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n[GroupOrder]\n0=Default\n");
      penwick::testing::write_bytes(folder / "config" / "fcitx5" / "config", "[Behavior]\nActiveByDefault=True\n");
      daemon_ = start({"fcitx5", "--disable=cloudpinyin,notificationitem,kimpanel,wayland,waylandim"});
      EXPECT_TRUE(eventually([&] {
        // Asked of the bus, which starts no second daemon for the name.
        return wait_for(start({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                               "/org/freedesktop/DBus", "org.freedesktop.DBus.GetNameOwner",
                               "string:org.fcitx.Fcitx5"})) == 0;
      }, 30s)) << "fcitx5 never came on the bus";
      environment_ = {"GTK_IM_MODULE=fcitx"};
    }
    environment_.push_back("DBUS_SESSION_BUS_ADDRESS=" + session_bus_);
    environment_.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
    environment_.push_back("NO_AT_BRIDGE=1");
  }
  ~Engine() {
    for (const pid_t process : {daemon_, bus_}) {
      if (process <= 0) continue;
      ::kill(process, SIGCONT);
      ::kill(process, SIGKILL);
      ::waitpid(process, nullptr, 0);
    }
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  [[nodiscard]] const std::vector<std::string>& environment() const { return environment_; }
  void stop() { ::kill(daemon_, SIGSTOP); }
  void resume() { ::kill(daemon_, SIGCONT); }
  void kill() {
    ::kill(daemon_, SIGKILL);
    ::waitpid(daemon_, nullptr, 0);
    daemon_ = -1;
  }

 private:
  static int wait_for(pid_t process) {
    int status = 0;
    if (process <= 0 || ::waitpid(process, &status, 0) != process) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t start(std::vector<std::string> arguments) {
    std::vector<std::string> environment{"HOME=" + folder_.string(), "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                                         "XDG_CACHE_HOME=" + (folder_ / "cache").string(),
                                         "DBUS_SESSION_BUS_ADDRESS=" + session_bus_, "IBUS_ADDRESS=" + ibus_address_};
    for (const char* inherited : {"DISPLAY", "PATH"}) {
      if (const char* value = std::getenv(inherited)) environment.push_back(std::string(inherited) + "=" + value);
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t process = -1;
    EXPECT_EQ(::posix_spawnp(&process, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0) << arguments[0];
    return process;
  }

  fs::path folder_;
  std::string session_bus_;
  std::string ibus_address_;
  std::vector<std::string> environment_;
  pid_t bus_ = -1;
  pid_t daemon_ = -1;
};

const std::string manuscript_shown = "document.querySelector('.cm-content').textContent";

struct Case {
  const char* name;
  Engine::Kind kind;
};

class EngineStall : public ::testing::TestWithParam<Case> {};

TEST_P(EngineStall, EveryKeyLandsOnceAndTheWindowAnswersWithinSeconds) {
  TempFolder home;
  Profile profile{home.path()};
  const fs::path manuscript = profile.library() / "甲.md";
  fs::create_directories(profile.library());
  penwick::testing::write_bytes(manuscript, "甲稿\n");
  Engine engine(GetParam().kind, home.path() / "engine");
  AppRun app(profile, {}, true, engine.environment());
  EXPECT_TRUE(eventually([&] { return file_contains(profile.startup_log(), "input methods: IBUS_ENABLE_SYNC_MODE=1"); }))
      << read_bytes(profile.startup_log());
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel=\"甲.md\"]') !== null"));
  click_on(app, "[data-tree-rel=\"甲.md\"]");
  EXPECT_TRUE(app.page_eventually(manuscript_shown + ".startsWith('甲稿')"));
  press_keys(app, "ctrl+End");

  // Held up for two seconds while the words are typed: the engine takes
  // them all once it goes on.
  engine.stop();
  in_window(app, "type --delay 20 'nihao women zhongguo '");
  std::this_thread::sleep_for(2s);
  engine.resume();
  EXPECT_TRUE(eventually([&] { return read_bytes(manuscript) == "甲稿\n你好我们中国"; }, 30s)) << read_bytes(manuscript);

  // Stopped for good: within seconds the keys come in as plain letters, once.
  engine.stop();
  const auto stopped = std::chrono::steady_clock::now();
  in_window(app, "type --delay 20 'abc'");
  EXPECT_TRUE(app.page_eventually(manuscript_shown + ".endsWith('中国abc')", 8s)) << app.eval("return " + manuscript_shown + ";");
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 9s);
  // Going on, the engine never gets them again, and takes the next words.
  std::this_thread::sleep_for(2s);
  engine.resume();
  in_window(app, "type --delay 20 'nihao '");
  EXPECT_TRUE(eventually([&] { return read_bytes(manuscript) == "甲稿\n你好我们中国abc你好"; }, 30s))
      << read_bytes(manuscript);

  // Killed: the keys typed after it come in as plain letters, each once.
  engine.kill();
  in_window(app, "type --delay 20 'zhongguo '");
  EXPECT_TRUE(eventually([&] { return read_bytes(manuscript) == "甲稿\n你好我们中国abc你好zhongguo "; }, 30s))
      << read_bytes(manuscript);
}

INSTANTIATE_TEST_SUITE_P(RealEngines, EngineStall,
                         ::testing::Values(Case{"ibus", Engine::Kind::ibus}, Case{"fcitx5", Engine::Kind::fcitx5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace penwick::e2e
