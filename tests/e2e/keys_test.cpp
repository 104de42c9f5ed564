// Every key lands where it was typed, in the real window: keys typed before
// a click on another manuscript or before Ctrl+N go to the manuscript they
// were typed in, keys typed after it go to what opens, however far the page
// has fallen behind the keyboard. A page slowed on purpose (each key costs
// 200 ms) builds a backlog of seconds.
#include <gtest/gtest.h>

#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

// Keys at full speed, the click `click`, and at once more keys.
void type_around(AppRun& app, const std::string& before, const std::string& click, const std::string& after) {
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " type --delay 0 '" + before +
                                "' && xdotool " + click + " && xdotool type --delay 0 '" + after + "'"));
}

// Each key costs the page 200 ms from now on.
void slow_down(AppRun& app) {
  app.eval(R"(addEventListener('keydown', () => {
                const end = performance.now() + 200;
                while (performance.now() < end);
              }, true);
              return null;)");
}

TEST(Keys, TypedRightBeforeAndAfterASwitchTheyLandWhereTheyWereTyped) {
  TwoManuscripts library;
  AppRun app(library.profile);
  library.open_first(app);

  // At full speed, then a click on the other manuscript: the first holds every key.
  type_then(app, "S01-abcdefghij-klmnopq", click_at(app, "[data-tree-rel=\"乙.md\"]"));
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')"));
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\nS01-abcdefghij-klmnopq"; }))
      << read_bytes(library.first);

  // Ctrl+N, then the new manuscript's title at 120 ms a key: all of it in the new one, none in the other.
  in_window(app, "key --clearmodifiers ctrl+n type --delay 120 'T1-abcdefghij'");
  EXPECT_TRUE(eventually([&] { return file_contains(library.untitled, "T1-abcdefghij"); })) << read_bytes(library.untitled);
  EXPECT_EQ(read_bytes(library.untitled), "T1-abcdefghij");
  EXPECT_EQ(read_bytes(library.second), "乙稿\n");

  // Keys at full speed, a click on "新建文稿" and keys at once: the first go to
  // the manuscript left, every one after the click to the new one.
  click_on(app, "[data-tree-rel=\"乙.md\"]");
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')"));
  press_keys(app, "ctrl+End");
  type_around(app, "abcdefghijklmnop", click_at(app, ".sidebar-action.create"), "z1qwx");
  const fs::path second_untitled = library.profile.library() / "无标题文稿 2.md";
  EXPECT_TRUE(eventually([&] { return file_contains(second_untitled, "x"); })) << read_bytes(second_untitled);
  EXPECT_EQ(read_bytes(second_untitled), "z1qwx");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.second) == "乙稿\nabcdefghijklmnop"; })) << read_bytes(library.second);

  // The same around a click on a manuscript in the tree.
  type_around(app, "ABCDEFG", click_at(app, "[data-tree-rel=\"甲.md\"]"), "zqwxyv");
  EXPECT_TRUE(eventually([&] { return file_contains(library.first, "zqwxyv"); })) << read_bytes(library.first);
  EXPECT_TRUE(eventually([&] { return read_bytes(second_untitled) == "z1qwxABCDEFG"; })) << read_bytes(second_untitled);
  EXPECT_EQ(read_bytes(library.first), "甲稿\nS01-abcdefghij-klmnopqzqwxyv");

  // And around a click on "全书查找": the keys after it go into the search field.
  type_around(app, "WXYZ", click_at(app, ".place[aria-label=\"全书查找\"]"), "qrsxyz");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.search-pane input')?.value === 'qrsxyz'"))
      << app.eval("return document.querySelector('.search-pane input')?.value ?? null;");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\nS01-abcdefghij-klmnopqzqwxyvWXYZ"; }))
      << read_bytes(library.first);
}

TEST(Keys, ABacklogOfSecondsNeitherDropsNorMovesAKey) {
  TwoManuscripts library;
  AppRun app(library.profile);
  library.open_first(app);
  slow_down(app);

  // Forty keys take the page eight seconds; Ctrl+N and a title come behind them.
  const std::string prefix = "P-abcdefghijklmnopqrstuvwxyz0123456789AB";
  type_then(app, prefix, "key --clearmodifiers ctrl+n type --delay 120 'T2-abcdef'");
  EXPECT_TRUE(eventually([&] { return file_contains(library.untitled, "T2-abcdef"); }, 60s)) << read_bytes(library.untitled);
  EXPECT_EQ(read_bytes(library.untitled), "T2-abcdef");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n" + prefix; }, 30s)) << read_bytes(library.first);

  // Ctrl+Z right after typing: every key typed is taken back, the last ones included.
  app.eval(R"(window.keysSeen = [];
              addEventListener('keydown', event => window.keysSeen.push(event.key), true);
              return null;)");
  type_then(app, "Undone-abcdefghijklmnopqrstuvwxyz01234", "key --clearmodifiers ctrl+z");
  EXPECT_TRUE(app.page_eventually("window.keysSeen.includes('4') && " + shown + " === 'T2-abcdef'", 60s))
      << app.eval("return " + shown + ";");

  // At full speed, then a click on another manuscript: the one left holds every key.
  type_then(app, "S02-abcdefghijklmnopqrstuvwxyz0123456", click_at(app, "[data-tree-rel=\"乙.md\"]"));
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')", 60s));
  EXPECT_TRUE(eventually([&] { return read_bytes(library.untitled) == "T2-abcdefS02-abcdefghijklmnopqrstuvwxyz0123456"; }, 30s))
      << read_bytes(library.untitled);
  EXPECT_EQ(read_bytes(library.second), "乙稿\n");
}

TEST(Keys, AnInputMethodHeldBackAMomentKeepsEveryKeyWhereItWasTyped) {
  TwoManuscripts library;
  InputEngine input_method(Engine::ibus_keys, library.home.path() / "input-method");
  AppRun app(library.profile, {}, true, input_method.environment());
  for (int run = 1; run <= 3; ++run) {
    library.open_first(app);
    const std::string typed = "K" + std::to_string(run) + "ab";
    const std::string before = read_bytes(library.first);
    // The input method stops answering while the keys are typed and the
    // other manuscript is clicked, and answers again 30 ms later.
    const std::string click = click_at(app, "[data-tree-rel=\"乙.md\"]");
    input_method.stop();
    type_then(app, typed, click);
    std::this_thread::sleep_for(30ms);
    input_method.resume();
    EXPECT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')")) << "run " << run;
    EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == before + typed; })) << read_bytes(library.first);
    EXPECT_EQ(read_bytes(library.second), "乙稿\n") << "run " << run;
  }

  // A Pinyin composition committed right before the click, the input method
  // held back as before: the words stay in the manuscript they were typed in.
  input_method.use_test_pinyin();
  library.open_first(app);
  std::string before = read_bytes(library.first);
  const std::string click = click_at(app, "[data-tree-rel=\"乙.md\"]");
  input_method.stop();
  type_then(app, "ni ", click);
  std::this_thread::sleep_for(30ms);
  input_method.resume();
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')"));
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == before + "你"; })) << read_bytes(library.first);
  EXPECT_EQ(read_bytes(library.second), "乙稿\n");

  // And right before Ctrl+N: the new manuscript starts empty.
  library.open_first(app);
  before = read_bytes(library.first);
  type_then(app, "hao ", "key --clearmodifiers ctrl+n");
  EXPECT_TRUE(eventually([&] { return fs::exists(library.untitled); }));
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == before + "好"; })) << read_bytes(library.first);
  EXPECT_EQ(read_bytes(library.untitled), "");
}

}  // namespace
}  // namespace penwick::e2e
