/*
 * Gives each test input method engine a private world: a session bus of its own, then an ibus or
 * fcitx5 daemon whose home, config, cache and data folders all lie under the engine's folder. The
 * constructor opens the bus, then starts the daemon, and waits on each until it answers.
 * `environment()` hands the program the bus address and input module to reach them. `start` runs
 * every helper with `base_environment` and a log in the folder. The destructor kills the test
 * engine, the daemon and the bus, in that order, each with its direct children.
 */
#include "input_engines.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <utility>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

// A loaded machine takes long to start a daemon and load a dictionary.
constexpr auto start_limit = 90s;

// Single quotes keep a shell from splitting or expanding an environment entry on the `env -i`
// line.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// A session bus that starts no service on demand: the engine's own files
// would have it start a second daemon of the engine whenever something
// asks for the engine's name before the test's daemon holds it; that one
// may win the name, and the test's daemon, which the tests stop and kill,
// then serves nobody.
void write_bus_config(const fs::path& file, const std::string& address) {
  // The listen address is the same text clients get as DBUS_SESSION_BUS_ADDRESS, so the bus's
  // socket file is what `open_session_bus` waits to see.
  penwick::testing::write_bytes(file,
                                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig>\n"
                                "  <type>session</type>\n"
                                "  <listen>" + address + "</listen>\n"
                                "  <auth>EXTERNAL</auth>\n"
                                "  <policy context=\"default\">\n"
                                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                "    <allow eavesdrop=\"true\"/>\n"
                                "    <allow own=\"*\"/>\n"
                                "  </policy>\n"
                                "</busconfig>\n");
}

// The processes `parent` started (an ibus daemon's engines).
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> children;
  // pgrep -P lists only direct children, one id per line; reading stops at the first thing that is
  // not a number, and empty output gives no children.
  std::istringstream listed(run_command("pgrep -P " + std::to_string(parent)));
  for (long child = 0; listed >> child;) children.push_back(static_cast<pid_t>(child));
  return children;
}

void end_process_tree(pid_t process) {
  // Nothing to end when no process was started.
  if (process <= 0) return;
  // Children are killed while the parent still lives: once it is gone they would belong to another
  // parent and `pgrep -P` would miss them. Only the parent is reaped here.
  for (const pid_t child : children_of(process)) ::kill(child, SIGKILL);
  ::kill(process, SIGKILL);
  ::waitpid(process, nullptr, 0);
}

// fcitx5's user profile: Pinyin as the default of the only group, active
// from the start in every input context.
void write_fcitx5_profile(const fs::path& config) {
  // The profile is written before fcitx5 starts, so the daemon reads it at startup.
  fs::create_directories(config / "fcitx5");
  penwick::testing::write_bytes(config / "fcitx5" / "profile",
                                "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
                                "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n"
                                "[GroupOrder]\n0=Default\n");
  penwick::testing::write_bytes(config / "fcitx5" / "config", "[Behavior]\nActiveByDefault=True\n");
}

}  // namespace

std::string_view engine_name(Engine engine) {
  switch (engine) {
    case Engine::ibus_keys:
      return "ibus_keys";
    case Engine::ibus_libpinyin:
      return "ibus_libpinyin";
    case Engine::fcitx5_pinyin:
      return "fcitx5_pinyin";
  }
  // Reached only for a value outside the named enumerators.
  return "unknown";
}

// Used in test names, so a run without an engine reads "no_input_method".
std::string input_method_name(const std::optional<Engine>& engine) {
  return engine ? std::string(engine_name(*engine)) : std::string("no_input_method");
}

// Lets gtest print a parameter by its name instead of its number.
void PrintTo(Engine engine, std::ostream* out) { *out << engine_name(engine); }

// The bus comes first because the daemon is started with DBUS_SESSION_BUS_ADDRESS pointing at it.
InputEngine::InputEngine(Engine engine, const fs::path& folder)
    : engine_(engine), folder_(folder), config_(folder / "config"),
      session_bus_("unix:path=" + (folder / "session-bus").string()),
      ibus_address_("unix:path=" + (folder / "ibus").string()) {
  open_session_bus();
  start_daemon();
}

// `ibus_address_` stays empty here, and `fixed_ibus_address` ignores it, so ibus finds its address
// as on a desktop. The daemon starts only when `desktop.start` asks for it.
InputEngine::InputEngine(Engine engine, const fs::path& folder, AsOnADesktop desktop)
    : engine_(engine), folder_(folder), config_(std::move(desktop.program_config)), as_on_a_desktop_(true),
      session_bus_("unix:path=" + (folder / "session-bus").string()) {
  open_session_bus();
  if (desktop.start == AsOnADesktop::Start::with_the_engine) start_daemon();
}

void InputEngine::open_session_bus() {
  // The folder holds the bus config, the socket and every log, so it must exist first.
  fs::create_directories(folder_);
  write_bus_config(folder_ / "session-bus.conf", session_bus_);
  bus_ = start({"dbus-daemon", "--config-file=" + (folder_ / "session-bus.conf").string(), "--nofork", "--nopidfile"});
  EXPECT_TRUE(eventually([&] { return fs::exists(folder_ / "session-bus"); }, start_limit)) << "the session bus never opened";
}

// Reverse of start order: the clients go before the daemon they talk to, and the daemon before the
// bus under it.
InputEngine::~InputEngine() {
  end_process_tree(test_engine_);
  end_process_tree(daemon_);
  end_process_tree(bus_);
}

std::vector<std::string> InputEngine::environment() const {
  std::vector<std::string> environment{"DBUS_SESSION_BUS_ADDRESS=" + session_bus_, "NO_AT_BRIDGE=1"};
  // ibus_keys and ibus_libpinyin both get the ibus module; only fcitx5_pinyin gets fcitx.
  if (engine_ == Engine::fcitx5_pinyin) {
    environment.emplace_back("GTK_IM_MODULE=fcitx");
  } else {
    environment.emplace_back("GTK_IM_MODULE=ibus");
    std::ranges::copy(fixed_ibus_address(), std::back_inserter(environment));
  }
  return environment;
}

fs::path InputEngine::daemon_log() const {
  // Matches the log name `start` derives from the program: "fcitx5" → fcitx5.log, "ibus-daemon" →
  // ibus-daemon.log.
  return folder_ / (engine_ == Engine::fcitx5_pinyin ? "fcitx5.log" : "ibus-daemon.log");
}

void InputEngine::signal_daemon(int signal_number) const {
  // Does nothing until a daemon has been started with a positive process id.
  if (daemon_ > 0) ::kill(daemon_, signal_number);
}
// SIGSTOP freezes the daemon without closing its sockets, so clients reach it but get no answer
// until `resume`.
void InputEngine::stop() const { signal_daemon(SIGSTOP); }
void InputEngine::resume() const { signal_daemon(SIGCONT); }

void InputEngine::start_daemon() {
  if (engine_ == Engine::fcitx5_pinyin) return start_fcitx5();
  start_ibus();
}

void InputEngine::restart() {
  end_process_tree(daemon_);
  // The old socket file is removed so that the wait in `start_ibus` cannot succeed at once on what
  // the killed daemon left behind.
  if (!as_on_a_desktop_) fs::remove(folder_ / "ibus");
  start_daemon();
}

std::vector<std::string> InputEngine::fixed_ibus_address() const {
  // On a desktop ibus must find its address file itself, so nothing is fixed.
  if (as_on_a_desktop_) return {};
  return {"IBUS_ADDRESS=" + ibus_address_, "IBUS_ADDRESS_FILE=" + address_file().string()};
}

bool InputEngine::address_file_names_daemon() const {
  // A missing folder sets `missing` and yields no entries, so the answer is false and the caller
  // keeps polling.
  const fs::path folder = config_ / "ibus" / "bus";
  std::error_code missing;
  // Matching the current pid, e.g. "IBUS_DAEMON_PID=4321", skips address files that earlier
  // daemons left behind.
  const std::string names_daemon = "IBUS_DAEMON_PID=" + std::to_string(daemon_);
  for (const auto& entry : fs::directory_iterator(folder, missing)) {
    std::ifstream file(entry.path());
    for (std::string line; std::getline(file, line);) {
      if (line == names_daemon) return true;
    }
  }
  return false;
}

void InputEngine::start_ibus() {
  // With its settings service: ibus-libpinyin starts only with one.
  std::vector<std::string> arguments{"ibus-daemon", "--panel=disable", "--emoji-extension=disable", "--xim=no",
                                     "--cache=none"};
  // Without --address the daemon picks its own address and writes it under the config folder,
  // which `address_file_names_daemon` reads.
  if (!as_on_a_desktop_) arguments.push_back("--address=" + ibus_address_);
  daemon_ = start(std::move(arguments));
  const auto opened = [&] { return as_on_a_desktop_ ? address_file_names_daemon() : fs::exists(folder_ / "ibus"); };
  EXPECT_TRUE(eventually(opened, start_limit)) << "ibus never opened its bus";
  // Other ibus engines need no request of their own beyond an open bus.
  if (engine_ != Engine::ibus_libpinyin) return;
  // The daemon starts the engine's process on the first request, which may
  // time out on a loaded machine: asked again until it is the engine.
  EXPECT_TRUE(eventually(
      [&] {
        // Sets the engine, then reads it back; the loop ends only once the read answers
        // "libpinyin".
        static_cast<void>(run_command(with_environment("ibus engine libpinyin 2>/dev/null")));
        return run_command(with_environment("ibus engine 2>/dev/null")) == "libpinyin";
      },
      start_limit))
      << "ibus never took libpinyin";
}

void InputEngine::start_fcitx5() {
  // fcitx5 runs as its own daemon; no ibus address is involved.
  write_fcitx5_profile(config_);
  // Without the add-ons that reach the network or a desktop panel.
  daemon_ = start({"fcitx5", "--disable=cloudpinyin,notificationitem,kimpanel,wayland,waylandim"});
  // Its controller answers once the daemon has loaded its add-ons and runs.
  const std::string ask = with_environment(
      "dbus-send --session --print-reply --reply-timeout=2000 --dest=org.fcitx.Fcitx5 /controller "
      "org.fcitx.Fcitx.Controller1.CurrentInputMethod >/dev/null 2>&1 && echo ready");
  // Each try is limited by dbus-send's 2000 ms reply timeout; "ready" is echoed only when the call
  // succeeded.
  EXPECT_TRUE(eventually([&] { return run_command(ask) == "ready"; }, start_limit)) << "fcitx5 never answered";
}

void InputEngine::use_test_pinyin() {
  // A failed check is only recorded; the engine is still started.
  EXPECT_NE(engine_, Engine::fcitx5_pinyin) << "the test engine is an ibus engine";
  const fs::path ready = folder_ / "pinyin-ready";
  // Debian's own Python: the ibus bindings come with ibus for it.
  test_engine_ = start({"/usr/bin/python3", PENWICK_PINYIN_ENGINE, ready.string()});
  EXPECT_TRUE(eventually([&] { return fs::exists(ready); }, start_limit)) << "the test Pinyin engine never started";
}

std::vector<std::string> InputEngine::base_environment() const {
  // HOME and the XDG folders lie under the engine's folder, so the daemons read and write nothing
  // of the driver's user.
  std::vector<std::string> environment{"HOME=" + folder_.string(),
                                       "XDG_CONFIG_HOME=" + config_.string(),
                                       "XDG_CACHE_HOME=" + (folder_ / "cache").string(),
                                       "XDG_DATA_HOME=" + (folder_ / "data").string(),
                                       "DBUS_SESSION_BUS_ADDRESS=" + session_bus_,
                                       // Engine settings stay in memory: no settings service on the bus.
                                       "GSETTINGS_BACKEND=memory",
                                       "NO_AT_BRIDGE=1"};
  std::ranges::copy(fixed_ibus_address(), std::back_inserter(environment));
  // Only these four are taken from the driver, and only when set.
  for (const char* inherited : {"DISPLAY", "XAUTHORITY", "PATH", "LANG"}) {
    if (const char* value = std::getenv(inherited)) environment.push_back(std::string(inherited) + "=" + value);
  }
  return environment;
}

std::string InputEngine::with_environment(const std::string& command_line) const {
  // `env -i` starts from an empty environment, so a shell command sees exactly what `start` gives
  // a spawned daemon, e.g. "env -i 'HOME=…' … ibus engine".
  std::string line = "env -i";
  for (const std::string& entry : base_environment()) line += " " + quoted(entry);
  return line + " " + command_line;
}

pid_t InputEngine::start(std::vector<std::string> arguments) const {
  std::vector<std::string> environment = base_environment();
  posix_spawn_file_actions_t output;
  posix_spawn_file_actions_init(&output);
  // The log is named after the program's file name: "/usr/bin/python3" → python3.log. O_APPEND
  // keeps earlier output when a daemon is restarted.
  const std::string log = (folder_ / (fs::path(arguments[0]).filename().string() + ".log")).string();
  posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Standard error joins standard output in the same log.
  posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
  pid_t process = -1;
  // Both string vectors outlive the call, so the pointers `exec_strings` returns stay valid while
  // posix_spawnp reads them.
  const int spawned = ::posix_spawnp(&process, arguments[0].c_str(), &output, nullptr, exec_strings(arguments).data(),
                                     exec_strings(environment).data());
  // A failed spawn is only recorded; the caller still receives `process`.
  EXPECT_EQ(spawned, 0) << arguments[0];
  posix_spawn_file_actions_destroy(&output);
  return process;
}

}  // namespace penwick::e2e
