// A click where nothing is typed, in the real window: on the caption bar's
// drag region or the sidebar below the tree's rows, and on the caption bar
// coming back from another program's window, then a word typed at once or
// a while later: it lands at the editor's caret, as in a GTK window whose
// title bar was clicked. Without an input method and with the Pinyin
// engines writers use, one window each. Without one, also where a row's
// menu opens: at its ··· button, and at the pointer for a right-click.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

// Another program's window, at the bottom of the screen, away from the caption bar.
class OtherWindow {
 public:
  explicit OtherWindow(const fs::path& folder)
      : pid_(start_with_driver({"/usr/bin/xmessage", "-geometry", "320x80+40+1080", "another program"},
                               display_environment(), (folder / "xmessage-output.txt").string())) {
    EXPECT_TRUE(eventually([&] {
      id_ = run_command("xdotool search --onlyvisible --class xmessage | head -n 1");
      return !id_.empty();
    })) << "the other window never showed";
  }
  ~OtherWindow() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;

  // Gives this window the keyboard, as a writer does by working in another program.
  void activate() const { static_cast<void>(run_command("xdotool windowactivate --sync " + id_)); }

 private:
  pid_t pid_;
  std::string id_;
};

// Where a click takes no typing, and whether the writer comes from another program's window.
struct Surface {
  std::string name;
  std::string selector;
  double share;  // how far down the element the click is
  bool from_another_window;
};

const std::vector<Surface> surfaces{
    {"the caption bar's drag region", ".win-caption-drag", 0.5, false},
    {"the sidebar below the rows", ".sidebar > .tree", 0.85, false},
    {"the caption bar, from another window", ".win-caption-drag", 0.5, true},
};

class ClickWhereNothingIsTyped : public ::testing::TestWithParam<std::optional<Engine>> {
 protected:
  TwoManuscripts library;
  std::unique_ptr<InputEngine> engine =
      GetParam() ? std::make_unique<InputEngine>(*GetParam(), library.home.path() / "input-method") : nullptr;
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};

  // What `women ` gives: the word through an engine, the letters without one.
  [[nodiscard]] std::string women() const { return engine ? "我们" : "women "; }

  // The menu's place and the box of the element `selector` matches, as [left, top, box left, box bottom].
  json::Value menu_and(const std::string& selector) {
    return app.eval_value("const menu = document.querySelector('.context-menu').getBoundingClientRect();"
                          "const box = document.querySelector(" + js_literal(selector) + ").getBoundingClientRect();"
                          "return [menu.left, menu.top, box.left, box.bottom].map(Math.round);");
  }
};

TEST_P(ClickWhereNothingIsTyped, LeavesTheTypingInTheText) {
  library.open_first(app);
  in_window(app, "type --delay 30 'nihao '");
  std::string first = std::string("甲稿\n") + (engine ? "你好" : "nihao ");
  // The first keys wait while an engine loads its dictionaries.
  ASSERT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 90s)) << read_bytes(library.first);
  const OtherWindow other(library.home.path());
  for (const Surface& surface : surfaces) {
    for (const auto pause : {0ms, 2000ms}) {
      SCOPED_TRACE(surface.name + ", then typing " + std::to_string(pause.count()) + " ms later");
      const std::string click = pointer_command(app, point_in(app, surface.selector, surface.share), "click 1");
      if (surface.from_another_window) other.activate();
      static_cast<void>(run_command("xdotool " + click + " sleep " + seconds_text(pause) + " type --delay 30 'women '"));
      first += women();
      EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 20s)) << read_bytes(library.first);
      // A round that failed leaves the next its own start: the text focused, the file as it is.
      app.eval("document.querySelector('.cm-content').focus(); return null;");
      first = read_bytes(library.first);
    }
  }
  if (engine) return;

  // A row's ··· button opens the row's menu under the button; a right-click, at the pointer.
  const std::string row = "[data-tree-rel=\"乙.md\"]";
  pointer_at(app, point_in(app, row), "");
  click_on(app, row + " .row-more .tool");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.context-menu') !== null"));
  const json::Value by_button = menu_and(row + " .row-more .tool");
  EXPECT_EQ(by_button.items()[0].number(), by_button.items()[2].number()) << "the menu's left, the button's left";
  EXPECT_EQ(by_button.items()[1].number(), by_button.items()[3].number()) << "the menu's top, the button's bottom";
  press_keys(app, "Escape");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.context-menu') === null"));
  const Point pointer = point_in(app, row, 0.5);
  pointer_at(app, pointer, "click 3");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.context-menu') !== null"));
  const json::Value by_pointer = menu_and(row);
  EXPECT_EQ(by_pointer.items()[0].number(), pointer.x);
  EXPECT_EQ(by_pointer.items()[1].number(), pointer.y);
}

const auto engine_case_name = [](const auto& info) { return input_method_name(info.param); };

INSTANTIATE_TEST_SUITE_P(Plain, ClickWhereNothingIsTyped, ::testing::Values(std::nullopt), engine_case_name);
INSTANTIATE_TEST_SUITE_P(Real, ClickWhereNothingIsTyped,
                         ::testing::Values(std::optional{Engine::ibus_libpinyin}, std::optional{Engine::fcitx5_pinyin}),
                         engine_case_name);

}  // namespace
}  // namespace penwick::e2e
