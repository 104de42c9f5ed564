// An input method started as a desktop starts it (ibus at an address of its
// own, which the program must find in its configuration folder), killed and
// started anew while the window runs, or started only after the window: the
// window takes the daemon up from the next word on, as a plain GTK text view
// does, and keeps watching it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>

#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

AsOnADesktop desktop_of(const TwoManuscripts& library, AsOnADesktop::Start start) {
  return {.program_config = library.profile.home / "config", .start = start};
}

// The daemon killed with `letters` in its composition: they come in at once,
// as plain letters, behind what the file held, with no key typed after. Only
// a daemon the window watches gives them back.
void letters_come_back_when_the_daemon_dies(AppRun& app, const InputEngine& engine, const fs::path& file,
                                            const std::string& letters) {
  const std::string before = read_bytes(file);
  std::string shown_before = before;
  std::erase(shown_before, '\n');
  in_window(app, "type --delay 30 '" + letters + "'");
  ASSERT_TRUE(app.page_eventually(shown + " !== '" + shown_before + "'", 30s)) << app.eval("return " + shown + ";");
  engine.signal_daemon(SIGKILL);
  EXPECT_TRUE(eventually([&] { return read_bytes(file) == before + letters; }, 30s)) << read_bytes(file);
}

class DesktopInputMethod : public ::testing::TestWithParam<Engine> {
 protected:
  TwoManuscripts library;
  InputEngine engine{GetParam(), library.home.path() / "input-method",
                     desktop_of(library, AsOnADesktop::Start::with_the_engine)};
  AppRun app{library.profile, {}, true, engine.environment()};
};

// Killed and started anew, as a desktop does after a crash or a settings
// change: ibus comes back at a new address, fcitx5 under its name on the
// session bus. The very next word goes through the new daemon, which is
// watched as the first one was.
TEST_P(DesktopInputMethod, ADaemonStartedAnewTakesTheNextWord) {
  library.open_first(app);
  in_window(app, "type --delay 30 'nihao '");
  ASSERT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n你好"; }, 90s))
      << read_bytes(library.first);

  engine.signal_daemon(SIGKILL);
  engine.restart();
  in_window(app, "type --delay 30 'women '");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n你好我们"; }, 30s))
      << read_bytes(library.first);
  letters_come_back_when_the_daemon_dies(app, engine, library.first, "zhong");
}

INSTANTIATE_TEST_SUITE_P(Real, DesktopInputMethod, ::testing::ValuesIn(real_pinyin_engines),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

// No ibus daemon yet when the window starts, as before the desktop's session
// has started one: keys pass as plain keys meanwhile, the daemon started
// later takes the next word, and is watched from then on.
TEST(DesktopInputMethodStartedLater, TheDaemonTakesTheNextWordAndIsWatched) {
  TwoManuscripts library;
  InputEngine engine{Engine::ibus_libpinyin, library.home.path() / "input-method",
                     desktop_of(library, AsOnADesktop::Start::later)};
  AppRun app{library.profile, {}, true, engine.environment()};
  library.open_first(app);
  in_window(app, "type --delay 30 'ni '");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\nni "; }, 30s)) << read_bytes(library.first);

  engine.start_daemon();
  in_window(app, "type --delay 30 'women '");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\nni 我们"; }, 30s))
      << read_bytes(library.first);
  letters_come_back_when_the_daemon_dies(app, engine, library.first, "zhong");
}

}  // namespace
}  // namespace penwick::e2e
