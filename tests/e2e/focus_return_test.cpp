// Where the focus is after a press on an empty spot of the page's own
// panels, and after the page's own menus, confirmations and views close, in
// the real window: clicks on the empty parts of the typesetting panel and of
// the details panel; a row menu left by Escape, a trash confirmation left by
// Escape or by Cancel, a rename form left by Escape, another manuscript
// trashed by a click on Confirm or by Return, the settings, the export
// sheet and the outline view left by Escape. Each follows a click into 甲's
// text, and the word typed in the same breath lands at its caret, whole
// through the input method. Without an input method, with the Pinyin
// engines writers use, and with one beside busy loops: one window each.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "busy_machine.hpp"
#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

// A spot of a panel where nothing is typed: where it lies, as a page
// expression giving [x, y], and what the page has there.
struct EmptySpot {
  std::string name;
  std::string point;
  std::string element;
};

// `box` is the box of the element a selector matches.
const std::string boxes = "const box = (selector) => document.querySelector(selector).getBoundingClientRect();";

// The xdotool actions that type `letters` as a writer does.
std::string typing(const std::string& letters) { return " type --delay 30 '" + letters + "'"; }

const std::vector<EmptySpot> empty_spots{
    {"the typesetting panel's title row, between its heading and its close button",
     "const row = box('.type-panel header'), heading = box('.type-panel h2');"
     "return [(heading.right + box('.type-panel .subtle-close').left) / 2, row.top + row.height / 2];",
     "header"},
    {"the typesetting panel's padding", "const panel = box('.type-panel'); return [panel.left + 4, panel.top + panel.height / 2];",
     "aside.type-panel"},
    {"the typesetting panel below its last control",
     "const panel = box('.type-panel'), last = box('.type-panel > :last-child');"
     "return [panel.left + panel.width / 2, (last.bottom + panel.bottom) / 2];",
     "aside.type-panel"},
    {"the details panel below its outline",
     "const panel = box('.details'), last = box('.details > :last-child');"
     "return [panel.left + panel.width / 2, (last.bottom + panel.bottom) / 2];",
     ".details"},
};

// A row menu opened and left, or a confirmation it opens and how that is left.
struct MenuRound {
  std::string name;
  std::string rel;  // whose row
  bool by_more_button;  // the row's ··· button, else a right-click
  std::string entry;  // "" when the menu itself is left
  std::string keys;  // what leaves it, or
  std::string button;  // the button clicked to leave it
  std::string field_text = "";  // typed into the form's field before it is left
};

const std::string confirm_button = "dialog.sheet[open] .primary";

const std::vector<MenuRound> menu_rounds{
    {"the row menu left by Escape", "甲.md", false, "", "Escape", ""},
    {"the row menu from the ··· button left by Escape", "甲.md", true, "", "Escape", ""},
    {"the trash confirmation left by Escape", "甲.md", false, "移入废纸篓", "Escape", ""},
    {"the trash confirmation left by its Cancel", "甲.md", false, "移入废纸篓", "", "dialog.sheet[open] footer button:not(.primary)"},
    {"the rename form left by Escape after a digit typed in it", "乙.md", false, "重命名", "Escape", "", "7"},
    {"another manuscript trashed by a click on Confirm", "乙.md", false, "移入废纸篓", "", confirm_button},
    {"another manuscript trashed by Return", "丙.md", false, "移入废纸篓", "Return", ""},
};

// A view or a sheet of the page, opened by the shortcut `keys` or by a
// click on `opener`, shown once `shown` matches, and left by Escape.
struct ViewRound {
  std::string name;
  std::string keys;
  std::string opener;
  std::string shown;
};

const std::vector<ViewRound> view_rounds{
    {"the settings", "ctrl+comma", "", ".workspace-page"},
    {"the export sheet", "", "[data-action=export]", "dialog.sheet[open]"},
    {"the outline view", "", "[data-action=atlas]", ".workspace-page"},
};

// How the writer types: the input method, and whether beside busy loops that share two cores with the window.
struct Typist {
  std::optional<Engine> engine;
  bool busy;
};

void PrintTo(const Typist& typist, std::ostream* out) {
  *out << (typist.engine ? engine_name(*typist.engine) : "none") << (typist.busy ? ", busy" : "");
}

// A third manuscript to trash beside 甲 and 乙.
struct ThreeManuscripts : TwoManuscripts {
  fs::path third = profile.library() / "丙.md";
  ThreeManuscripts() { penwick::testing::write_bytes(third, "丙稿\n"); }
};

class FocusWhereNothingIsTyped : public ::testing::TestWithParam<Typist> {
 protected:
  ThreeManuscripts library;
  std::unique_ptr<InputEngine> engine =
      GetParam().engine ? std::make_unique<InputEngine>(*GetParam().engine, library.home.path() / "input-method") : nullptr;
  std::unique_ptr<BusyLoops> loops = GetParam().busy ? std::make_unique<BusyLoops>(8, BusyLoops::Cores::two_shared) : nullptr;
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};
  std::string first = "甲稿";

  FocusWhereNothingIsTyped() {
    if (loops) loops->leave_cores();
  }

  // The point a page expression gives as [x, y], `box` at hand.
  Point point_of(const std::string& expression) {
    const json::Value at = app.eval_value(boxes + expression);
    return {static_cast<int>(at.items()[0].number()), static_cast<int>(at.items()[1].number())};
  }

  // The xdotool actions of a click past the end of 甲's first line, where the words go.
  std::string click_into_text() {
    return pointer_command(app, point_of("const line = box('.cm-line'); return [line.right - 4, line.bottom - 4];"), "click 1");
  }

  // Runs the xdotool `actions` and waits until 甲.md holds, at the end of its
  // first line, what the `letters` typed among them give: `word` through an
  // engine, the letters themselves without one.
  void expect_typed(const std::string& actions, const std::string& letters, const std::string& word) {
    static_cast<void>(run_command("xdotool " + actions));
    first += engine ? word : letters;
    EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == first + "\n"; }, 60s)) << read_bytes(library.first);
    // A round that failed leaves the next its own start: the file as it is.
    const std::string now = read_bytes(library.first);
    first = now.substr(0, now.find('\n'));
  }

  // Runs the xdotool actions `leave`, which close a menu, a sheet or a view,
  // and types a word right behind them, 20 ms a key: it lands at 甲's caret,
  // composed by the engine, and the focus is back in the text.
  void expect_typed_at_once(const std::string& leave) {
    expect_typed(leave + " type --delay 20 'shanchuan '", "shanchuan ", "山川");
    EXPECT_TRUE(app.page_eventually("document.activeElement?.classList.contains('cm-content')", 30s));
  }

  // Opens the menu of the row of `rel`, and chooses `entry` when there is one.
  void open_row_menu(const MenuRound& round) {
    const std::string row = "[data-tree-rel=\"" + round.rel + "\"]";
    if (round.by_more_button) {
      pointer_at(app, point_in(app, row), "");
      click_on(app, row + " .row-more .tool");
    } else {
      click_on(app, row, "click 3");
    }
    ASSERT_TRUE(app.page_eventually("document.querySelector('.context-menu') !== null"));
    if (round.entry.empty()) return;
    app.eval("[...document.querySelectorAll('.context-menu button')].find((b) => b.textContent === " + js_literal(round.entry) +
             ").dataset.chosen = 'yes'; return null;");
    click_on(app, ".context-menu [data-chosen=yes]");
    ASSERT_TRUE(app.page_eventually("document.querySelector('dialog.sheet[open], .inline-name') !== null"));
    if (round.field_text.empty()) return;
    // The form's field keeps the focus the entry's click gave it.
    static_cast<void>(run_command("xdotool" + typing(round.field_text)));
    EXPECT_TRUE(app.page_eventually("document.querySelector('.name-field')?.value.includes(" + js_literal(round.field_text) + ")", 30s))
        << app.eval("return document.activeElement?.outerHTML.slice(0, 200);");
  }
};

// With the details in the middle column and the typesetting panel beside
// the text: a click into 甲's text, then one on an empty spot of a panel and
// a word in the same breath; then a click into the text, a row menu, a
// confirmation or the rename form left, or the settings or the export sheet
// left by Escape, and a word typed right behind the key or the click that
// leaves it. An Escape that leaves the menu leaves the panel open.
TEST_P(FocusWhereNothingIsTyped, GoesBackToTheText) {
  // Tall enough for room below the typesetting panel's last control, asked
  // for until the page has that size.
  const std::string window = app.window_id();
  ASSERT_TRUE(eventually([&] {
    static_cast<void>(run_command("xdotool windowmove --sync " + window + " 0 0 windowsize --sync " + window + " 1280 1160"));
    return app.eval("return innerHeight;") == "1160";
  }, 60s));
  library.open_first(app);
  click_on(app, ".segments button:nth-child(2)");
  ASSERT_TRUE(app.page_eventually("document.querySelector('[data-action=format]') !== null"));
  click_on(app, "[data-action=format]");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.type-panel') === document.activeElement"));
  // The first keys wait while an engine loads its dictionaries.
  static_cast<void>(run_command("xdotool " + click_into_text() + typing("nihao ")));
  first += engine ? "你好" : "nihao ";
  ASSERT_TRUE(eventually([&] { return read_bytes(library.first) == first + "\n"; }, 90s)) << read_bytes(library.first);

  for (const EmptySpot& spot : empty_spots) {
    SCOPED_TRACE(spot.name);
    const Point point = point_of(spot.point);
    ASSERT_EQ(app.eval_value("const there = document.elementFromPoint(" + std::to_string(point.x) + ", " + std::to_string(point.y) +
                             "); return there.matches(" + js_literal(spot.element) + ") ? 'as meant' : there.outerHTML.slice(0, 200);")
                  .string(),
              "as meant");
    expect_typed(click_into_text() + " " + pointer_command(app, point, "click 1") + typing("chuntian "), "chuntian ", "春天");
  }

  for (const MenuRound& round : menu_rounds) {
    SCOPED_TRACE(round.name);
    static_cast<void>(run_command("xdotool " + click_into_text()));
    open_row_menu(round);
    expect_typed_at_once(round.keys.empty() ? click_at(app, round.button) : "key --clearmodifiers " + round.keys);
  }
  // The word typed after a trash lands in 甲 before the trash is done.
  for (const fs::path& trashed : {library.second, library.third}) {
    EXPECT_TRUE(eventually([&] { return !fs::exists(trashed); }, 30s)) << trashed << " is still there";
  }
  EXPECT_EQ(app.eval("return document.querySelector('.type-panel') !== null;"), "true") << "an Escape went past the menu";

  for (const ViewRound& round : view_rounds) {
    SCOPED_TRACE(round.name);
    static_cast<void>(run_command("xdotool " + click_into_text()));
    if (round.keys.empty()) click_on(app, round.opener);
    else press_keys(app, round.keys);
    ASSERT_TRUE(app.page_eventually("document.querySelector(" + js_literal(round.shown) + ") !== null"));
    expect_typed_at_once("key --clearmodifiers Escape");
  }
}

const auto focus_case_name = [](const auto& info) {
  return (info.param.engine ? std::string(engine_name(*info.param.engine)) : std::string("no_input_method")) +
         (info.param.busy ? "_busy" : "");
};

INSTANTIATE_TEST_SUITE_P(Plain, FocusWhereNothingIsTyped, ::testing::Values(Typist{std::nullopt, false}), focus_case_name);
INSTANTIATE_TEST_SUITE_P(Real, FocusWhereNothingIsTyped,
                         ::testing::Values(Typist{Engine::ibus_libpinyin, false}, Typist{Engine::fcitx5_pinyin, false}),
                         focus_case_name);
// Beside busy loops, the engine that commits a composition's letters when the focus moves from under it.
INSTANTIATE_TEST_SUITE_P(Loaded, FocusWhereNothingIsTyped, ::testing::Values(Typist{Engine::fcitx5_pinyin, true}),
                         focus_case_name);

}  // namespace
}  // namespace penwick::e2e
