// A quit asked while the window is minimised: a Word file being read, a click
// on another manuscript's row and a Pinyin word in the same breath, the
// window minimised and the program told to end. The word goes into that
// manuscript once, as the engine composed it. The window and the engine share
// two cores with busy loops, where the window's loss of the focus would
// overtake the keys and the engine's answers to them.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>

#include "busy_machine.hpp"
#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"
#include "word_file.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

class QuitWhileMinimised : public ::testing::TestWithParam<Engine> {
 protected:
  TwoManuscripts library;
  fs::path word_file = library.home.path() / "long-book.docx";
  bool written = write_word_file();
  BusyLoops loops{8, BusyLoops::Cores::two_shared};
  InputEngine engine{GetParam(), library.home.path() / "input-method"};
  AppRun app{library.profile, {}, true, engine.environment()};

  bool write_word_file() {
    write_large_word_file(word_file, 150);
    return true;
  }
};

TEST_P(QuitWhileMinimised, SavesTheWordOnce) {
  loops.leave_cores();
  library.open_first(app);
  // The first keys may wait while the engine loads its dictionaries.
  in_window(app, "type 'women '");
  ASSERT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n我们"; }, 90s)) << read_bytes(library.first);

  ASSERT_TRUE(drop_files_from_another_program(app, {word_file}, point_in(app, ".tree-row.root-row")));
  static_cast<void>(run_command("xdotool " + click_at(app, row_named("乙.md")) + " type --delay 30 'women ' && xdotool windowminimize --sync " +
                                app.window_id()));
  app.send_signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(180s), std::optional{0});
  EXPECT_EQ(read_bytes(library.second), "我们乙稿\n");
  EXPECT_EQ(read_bytes(library.first), "甲稿\n我们");
}

INSTANTIATE_TEST_SUITE_P(Loaded, QuitWhileMinimised, ::testing::Values(Engine::ibus_libpinyin, Engine::fcitx5_pinyin),
                         [](const auto& info) { return input_method_name(info.param); });

}  // namespace
}  // namespace penwick::e2e
