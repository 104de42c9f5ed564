/*
 * Tests how the input method daemon's address is found. `ibus_address_file` turns display and
 * machine settings into the path of the address file. `address_in_file` pulls the address out of
 * that file's text, but only while the daemon it names is running. `ibus_lookup` wraps both into a
 * callable that rereads the file on each call.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/gui/ibus_address.hpp"
#include "support/test_support.hpp"

namespace penwick::platform::gui {
namespace {

using std::nullopt;

// Only the displays vary between cases; the config folder and machine id are fixed, so each
// expected path starts "/home/w/.config/ibus/bus/3d12-".
IbusEnvironment environment_for(std::optional<std::string> display, std::optional<std::string> wayland_display = nullopt) {
  return {.wayland_display = std::move(wayland_display),
          .display = std::move(display),
          .config_folder = "/home/w/.config",
          .machine_id = "3d12"};
}

// The file names ibus 1.5.27 reads on this machine for each environment.
TEST(IbusAddress, TheAddressFileIsNamedForTheMachineAndTheDisplayAsIbusNamesIt) {
  struct Case {
    IbusEnvironment environment;
    std::string file;
  };
  // An explicit `address_file` must override the display-derived name, even though ":1" would
  // yield a path of its own.
  IbusEnvironment chosen = environment_for(":1");
  chosen.address_file = "/run/ibus-address";
  // For example, ":57.1" gives "3d12-unix-57": the empty host becomes "unix" and the screen after
  // the dot is dropped. An empty or missing display counts as display 0.
  const Case cases[] = {
      {environment_for(":57"), "/home/w/.config/ibus/bus/3d12-unix-57"},
      {environment_for(":57.1"), "/home/w/.config/ibus/bus/3d12-unix-57"},
      {environment_for("studio:3.0"), "/home/w/.config/ibus/bus/3d12-studio-3"},
      {environment_for("a:b:4.2"), "/home/w/.config/ibus/bus/3d12-a-b:4"},
      {environment_for("studio"), "/home/w/.config/ibus/bus/3d12-studio-0"},
      {environment_for(""), "/home/w/.config/ibus/bus/3d12-unix-0"},
      {environment_for(nullopt), "/home/w/.config/ibus/bus/3d12-unix-0"},
      // A Wayland display goes before the X display the window uses.
      {environment_for(":5", "wayland-1"), "/home/w/.config/ibus/bus/3d12-unix-wayland-1"},
      {chosen, "/run/ibus-address"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.file);
    EXPECT_EQ(ibus_address_file(entry.environment), entry.file);
  }
}

// The daemon 625 runs, 999 does not.
TEST(IbusAddress, AnAddressFileCountsOnlyWhileTheDaemonItNamesRuns) {
  // Only pids 625 and 0 count as running, so 999 and -1 must both be rejected.
  const ProcessRuns runs = [](long pid) { return pid == 625 || pid == 0; };
  struct Case {
    std::string text;
    std::optional<std::string> address;
  };
  // Both keys are needed. When IBUS_ADDRESS repeats, the last one wins; text after the pid is
  // tolerated, but a line starting with a space is not read as a key.
  const Case cases[] = {
      {"# written by ibus-daemon\nIBUS_ADDRESS=unix:abstract=/tmp/a,guid=1\nIBUS_DAEMON_PID=625\n",
       "unix:abstract=/tmp/a,guid=1"},
      {"IBUS_DAEMON_PID=625\nIBUS_ADDRESS=unix:path=/b", "unix:path=/b"},
      {"IBUS_ADDRESS=unix:path=/old\nIBUS_ADDRESS=unix:path=/new\nIBUS_DAEMON_PID=625\n", "unix:path=/new"},
      {"IBUS_ADDRESS=unix:path=/c\nIBUS_DAEMON_PID=625 (ibus)\n", "unix:path=/c"},
      // Left from an earlier session, or written by hand.
      {"IBUS_ADDRESS=unix:path=/c\nIBUS_DAEMON_PID=999\n", nullopt},
      {"IBUS_ADDRESS=unix:path=/c\nIBUS_DAEMON_PID=-1\n", nullopt},
      {"IBUS_ADDRESS=unix:path=/c\n", nullopt},
      {"IBUS_DAEMON_PID=625\n", nullopt},
      {" IBUS_ADDRESS=unix:path=/c\nIBUS_DAEMON_PID=625\n", nullopt},
      {"", nullopt},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.text);
    EXPECT_EQ(address_in_file(entry.text, runs), entry.address);
  }
}

// A process that has ended.
pid_t ended_process() {
  // The parent waits on the child, reaping it, so the pid no longer names a live process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// The file is read at each look-up: a daemon started after the program, or
// started anew at another address, is found; one that ended is not.
TEST(IbusAddress, EachLookUpReadsTheAddressFileAnew) {
  const penwick::testing::TempFolder home;
  IbusEnvironment environment = environment_for(":57");
  environment.config_folder = home.path().string();
  const auto file = home.path() / "ibus" / "bus" / "3d12-unix-57";
  // The lookup is built once, before the file exists, and is called after each rewrite to show
  // that it rereads the file.
  const IbusLookup lookup = ibus_lookup(environment);
  const auto daemon_at = [&](const std::string& address, pid_t pid) {
    penwick::testing::write_bytes(file, "IBUS_ADDRESS=" + address + "\nIBUS_DAEMON_PID=" + std::to_string(pid) + "\n");
  };

  EXPECT_EQ(lookup(), nullopt);
  std::filesystem::create_directories(file.parent_path());
  // The test's own pid is surely running, so this file counts.
  daemon_at("unix:abstract=/first", ::getpid());
  EXPECT_EQ(lookup(), "unix:abstract=/first");
  daemon_at("unix:abstract=/first", ended_process());
  EXPECT_EQ(lookup(), nullopt);
  daemon_at("unix:abstract=/second", ::getpid());
  EXPECT_EQ(lookup(), "unix:abstract=/second");

  // IBUS_ADDRESS goes before any file.
  environment.address = "unix:path=/chosen";
  // An address set in the environment wins even though the file names a running daemon.
  EXPECT_EQ(ibus_lookup(environment)(), "unix:path=/chosen");
}

}  // namespace
}  // namespace penwick::platform::gui
