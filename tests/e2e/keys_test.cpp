// Every key lands where it was typed, in the real window: keys typed before
// a click on another manuscript or before Ctrl+N go to the manuscript they
// were typed in, keys typed after it go to what opens, however far the page
// has fallen behind the keyboard. A page slowed on purpose (each key costs
// 200 ms) builds a backlog of seconds.
#include <gtest/gtest.h>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;

const std::string shown = "document.querySelector('.cm-content').textContent";

// A library with two manuscripts; the first open with the caret at its end.
struct TwoManuscripts {
  TempFolder home;
  Profile profile{home.path()};
  fs::path first = profile.library() / "甲.md";
  fs::path second = profile.library() / "乙.md";
  fs::path untitled = profile.library() / "无标题文稿.md";

  TwoManuscripts() {
    fs::create_directories(profile.library());
    penwick::testing::write_bytes(first, "甲稿\n");
    penwick::testing::write_bytes(second, "乙稿\n");
  }

  void open_first(AppRun& app) {
    EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel=\"甲.md\"]') !== null"));
    click_on(app, "[data-tree-rel=\"甲.md\"]");
    EXPECT_TRUE(app.page_eventually(shown + ".startsWith('甲稿')"));
    press_keys(app, "ctrl+End");
  }
};

std::string click_at(AppRun& app, const std::string& selector) {
  const Point at = point_in(app, selector);
  return "mousemove --window " + app.window_id() + " " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1";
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

}  // namespace
}  // namespace penwick::e2e
