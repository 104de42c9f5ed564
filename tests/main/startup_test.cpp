/*
 * Tests startup helpers: the runtime version check, the format of startup log lines and the size
 * limit of the log file, the text of the fatal message box, and the rule that only the first panic
 * during startup shows that box.
 */
#include <gtest/gtest.h>

#include <string>

#include "main/startup.hpp"
#include "platform/log_file.hpp"
#include "support/test_support.hpp"

namespace penwick::main {
namespace {

using testing::TempFolder;

// A version is usable when its major.minor is at least 2.40. A lone major above 2 is enough. A
// leading "+" is accepted on each number, but a space, a "-" or a value past 32 bits is refused.
// Anything after the minor number is ignored, while a minor that is not a number is refused.
TEST(RuntimeVersion, UsableFromTwoFortyOn) {
  const struct {
    const char* version;
    bool usable;
  } cases[] = {
      {"2.40.0", true},  {"2.50.6", true},   {"2.39.99", false}, {"2.40", true},        {"3", true},
      {"2", false},      {"+2.+41.0", true}, {"1.99.0", false},  {"", false},          {"2.x.0", false},
      {" 2.40.0", false}, {"-2.40", false},  {"2.-40", false},   {"4294967296.0", false}, {"2.40.beta", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(webkit_version_ok(c.version), c.usable);
  }
}

TEST(StartupLog, LinesAreSecondsBlankMessage) {
  // Each line is the seconds, a space and the message, with a newline added. Newlines inside the
  // message are kept as they are.
  EXPECT_EQ(log_line(1797160001, "launch 1.0.1"), "1797160001 launch 1.0.1\n");
  EXPECT_EQ(log_line(0, "two\nlines"), "0 two\nlines\n");
}

// A file exactly at the limit is still appended to: limit bytes plus "kept\n" gives limit + 5.
// Only a larger file is emptied before the new line is written.
TEST(StartupLog, EmptiedOnlyWhenLargerThanTheLimit) {
  TempFolder folder;
  const auto log = folder / "state" / "Penwick" / "startup.log";
  platform::append_log_line(log, "first\n", log_size_limit);
  EXPECT_EQ(testing::read_bytes(log), "first\n");

  testing::write_bytes(log, std::string(log_size_limit, 'x'));
  platform::append_log_line(log, "kept\n", log_size_limit);
  EXPECT_EQ(testing::read_bytes(log).size(), log_size_limit + 5);

  testing::write_bytes(log, std::string(log_size_limit + 1, 'x'));
  platform::append_log_line(log, "alone\n", log_size_limit);
  EXPECT_EQ(testing::read_bytes(log), "alone\n");
}

// When a file stands where the log's folder should be, the line is dropped without an error and
// the file is left unchanged.
TEST(StartupLog, AFolderInTheWayIsIgnored) {
  TempFolder folder;
  testing::write_bytes(folder / "Penwick", "a file where the folder should be");
  platform::append_log_line(folder / "Penwick" / "startup.log", "lost\n", log_size_limit);
  EXPECT_EQ(testing::read_bytes(folder / "Penwick"), "a file where the folder should be");
}

TEST(FatalBox, NamesTheFailureAndTheLog) {
  // The box holds the failure text between blank lines and ends with the log's path under
  // $XDG_STATE_HOME.
  EXPECT_EQ(fatal_box_text("出错了"),
            "Penwick 未能启动。\n\n出错了\n\n启动日志：$XDG_STATE_HOME/Penwick/startup.log");
}

TEST(Panics, OnlyTheFirstDuringStartUpShowsTheBox) {
  std::vector<std::string> shown;
  const auto show = [&](std::string_view text) { shown.emplace_back(text); };
  // Each StartupPhase shows at most one panic, and none after end().
  StartupPhase phase;
  EXPECT_TRUE(phase.show_panic_once("first", show));
  EXPECT_FALSE(phase.show_panic_once("second", show));
  EXPECT_EQ(shown, std::vector<std::string>{"first"});

  StartupPhase ended;
  ended.end();
  EXPECT_FALSE(ended.show_panic_once("after ready", show));
  EXPECT_EQ(shown.size(), 1u);
}

TEST(Panics, ReportNamesWhereAndWhat) {
  EXPECT_EQ(panic_report("shell.cpp:10", "Failed to setup app: no window"),
            "panicked at shell.cpp:10:\nFailed to setup app: no window");
  // With an empty message, the colon and the second line are left out.
  EXPECT_EQ(panic_report("an uncaught exception", ""), "panicked at an uncaught exception");
}

}  // namespace
}  // namespace penwick::main
