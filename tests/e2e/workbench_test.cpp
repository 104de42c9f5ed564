// The workbench in the real window: the caption bar moves, maximizes and
// leaves full screen with the window and pops up the native menus; the menu
// ids and shortcuts act on the library; keys typed right before a switch land
// where they were typed; the column widths persist; quitting saves the open
// text first.
#include <gtest/gtest.h>

#include <regex>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;

std::string window_state(AppRun& app) { return run_command("xprop -id " + app.window_id() + " _NET_WM_STATE"); }

Point window_position(AppRun& app) {
  const std::string geometry = run_command("xdotool getwindowgeometry " + app.window_id());
  std::smatch found;
  if (!std::regex_search(geometry, found, std::regex(R"(Position: (-?\d+),(-?\d+))"))) return {};
  return {std::stoi(found[1]), std::stoi(found[2])};
}

int markdown_files(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == ".md";
  return count;
}

void wait_for_letter(AppRun& app) {
  EXPECT_TRUE(app.page_eventually(
      "document.querySelector('.cm-content')?.textContent.startsWith('# 写给用户的一封信') && "
      "document.querySelector('.save-state').textContent === '已保存'"));
}

TEST(Workbench, TheCaptionBarDrivesTheWindowAndItsMenus) {
  TempFolder home;
  const Profile profile{home.path()};
  AppRun app(profile);
  wait_for_letter(app);

  // A primary press on the drag region hands the move to the window manager.
  const Point before = window_position(app);
  const Point grip = point_in(app, ".win-caption-drag");
  in_window(app, "mousemove --window " + app.window_id() + " " + std::to_string(grip.x) + " " + std::to_string(grip.y) +
                   " mousedown 1 mousemove_relative --sync 10 0");
  // The move starts once the window manager has taken the pointer: keep moving until the window follows.
  EXPECT_TRUE(eventually([&] {
    static_cast<void>(run_command("xdotool mousemove_relative --sync 4 3"));
    const Point after = window_position(app);
    return after.x != before.x || after.y != before.y;
  })) << "the window did not move";
  static_cast<void>(run_command("xdotool mouseup 1"));

  // A double-click there and the Maximize button both toggle the maximized state.
  click_on(app, ".win-caption-drag", "click --repeat 2 --delay 80 1");
  EXPECT_TRUE(eventually([&] { return window_state(app).find("MAXIMIZED_VERT") != std::string::npos; }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('[aria-label=\"还原\"]') !== null"));
  click_on(app, ".win-caption-controls button:nth-child(2)");
  EXPECT_TRUE(eventually([&] { return window_state(app).find("MAXIMIZED") == std::string::npos; }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('[aria-label=\"最大化\"]') !== null"));

  // Full screen takes the bar away, and gives it back.
  press_keys(app, "F11");
  EXPECT_TRUE(eventually([&] { return window_state(app).find("FULLSCREEN") != std::string::npos; }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.win-caption') === null"));
  press_keys(app, "F11");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.win-caption') !== null"));

  // F10 enters the bar, ArrowRight reaches File, ArrowDown drops its menu under the button.
  const int documents = markdown_files(profile.library());
  press_keys(app, "F10");
  EXPECT_TRUE(app.page_eventually("document.activeElement?.dataset.menu === 'brand'"));
  press_keys(app, "Right Down");
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 2; })) << "the File menu never showed";
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-menu=file]').getAttribute('aria-expanded') === 'true'"));
  screenshot("workbench-file-menu");
  static_cast<void>(run_command("xdotool key Down Return"));
  EXPECT_TRUE(eventually([&] { return markdown_files(profile.library()) == documents + 1; }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-menu=file]').getAttribute('aria-expanded') === 'false'"));

  // View → Language → English relabels the bar, and the native menu with it.
  click_on(app, "[data-menu=view]");
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 2; }));
  static_cast<void>(run_command("xdotool key Down Down Down Right"));
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 3; }));
  static_cast<void>(run_command("xdotool key Down Return"));
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-menu=file]').textContent === 'File'"));
  click_on(app, "[data-menu=file]");
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 2; }));
  screenshot("workbench-english-file-menu");
  static_cast<void>(run_command("xdotool key Escape"));
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-menu=file]').getAttribute('aria-expanded') === 'false'"));
}

TEST(Workbench, NewFolderBesideTheLibraryThenQuitWithUnsavedText) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path letter = profile.library() / welcome_letter;
  AppRun app(profile);
  wait_for_letter(app);

  // At the library root, New Folder proposes a folder beside the library.
  press_keys(app, "ctrl+shift+n");
  EXPECT_TRUE(app.page_eventually("document.activeElement?.classList.contains('name-field')"));
  EXPECT_EQ(app.eval("return document.querySelector('.inline-name select').value;"), "\"peer\"");
  static_cast<void>(run_command("xdotool type --delay 20 'Side'"));
  // Moving the caret ends the typing step, so Ctrl+Z undoes only what follows.
  press_keys(app, "Left End");
  static_cast<void>(run_command("xdotool type --delay 20 'Wrong'"));
  EXPECT_TRUE(app.page_eventually("document.activeElement.value === 'SideWrong'"));
  press_keys(app, "ctrl+z");
  EXPECT_TRUE(app.page_eventually("document.activeElement.value === 'Side'"));
  screenshot("workbench-new-folder");
  press_keys(app, "Return");
  EXPECT_TRUE(eventually([&] { return fs::is_directory(profile.library().parent_path() / "Side"); }));
  EXPECT_TRUE(app.page_eventually(
      "[...document.querySelectorAll('.tree-row[aria-level=\"1\"]')].some(row => row.textContent === 'Side')"));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.inline-name') === null"));

  // Text typed and Ctrl+Q at once: the quit saves it before the window goes.
  type_at_end(app, "Quit now.");
  press_keys(app, "ctrl+q");
  EXPECT_EQ(app.wait_exit(), 0);
  EXPECT_TRUE(file_contains(letter, "Quit now.")) << read_bytes(letter);
}

// Keys sent right before a switch land where they were typed: xdotool types
// and presses Ctrl+Z or Ctrl+N, or clicks DOCX, with no pause between, so the
// last keys are still on their way to the page when the switch reaches it.
TEST(Workbench, KeysTypedRightBeforeASwitchLandWhereTheyWereTyped) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path letter = profile.library() / welcome_letter;
  const fs::path untitled = profile.library() / "无标题文稿.md";
  AppRun app(profile);
  wait_for_letter(app);
  const std::string shown = "document.querySelector('.cm-content').textContent";

  // Typing, then Ctrl+Z: the undo takes back every key, the last one included.
  const std::string before = app.eval("return " + shown + ";");
  app.eval(R"(window.keysSeen = [];
              document.addEventListener('keydown', event => window.keysSeen.push(event.key), true);
              document.querySelector('.cm-content').focus();
              return null;)");
  press_keys(app, "ctrl+End");
  type_then(app, "Undone", "key ctrl+z");
  EXPECT_TRUE(app.page_eventually("window.keysSeen.includes('e') && " + shown + " === " + before))
      << app.eval("return " + shown + ".slice(-20);");

  // Typing, then Ctrl+N: the letter keeps every key, the new document starts empty.
  type_then(app, "RaceA tailA", "key ctrl+n");
  EXPECT_TRUE(app.page_eventually(shown + " === ''"));
  EXPECT_TRUE(eventually([&] { return file_contains(letter, "RaceA tailA"); })) << read_bytes(letter);
  EXPECT_EQ(read_bytes(untitled), "");

  // Typing, then a click on DOCX: the keys reach the text before the preview takes its place.
  const Point docx = point_in(app, "[data-format=word]");
  const std::string click_docx =
      "mousemove --window " + app.window_id() + " " + std::to_string(docx.x) + " " + std::to_string(docx.y) + " click 1";
  type_then(app, "S1ABCDEF", click_docx);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.word-preview')?.dataset.ready === 'true' && "
                                  "document.querySelector('.word-preview').textContent.includes('S1ABCDEF')"));
  EXPECT_TRUE(eventually([&] { return file_contains(untitled, "S1ABCDEF"); })) << read_bytes(untitled);
  screenshot("workbench-keys-before-docx");

  // Back to the text; typing, DOCX, then the close button: saved before the window goes.
  click_on(app, "[data-format=edit]");
  EXPECT_TRUE(app.page_eventually("document.activeElement?.classList.contains('cm-content')"));
  const Point close = point_in(app, ".win-caption-close");
  type_then(app, "S2XYZ", click_docx + " mousemove --window " + app.window_id() + " " + std::to_string(close.x) + " " +
                               std::to_string(close.y) + " click 1");
  EXPECT_EQ(app.wait_exit(), 0);
  EXPECT_TRUE(file_contains(untitled, "S2XYZ")) << read_bytes(untitled);
  EXPECT_TRUE(file_contains(untitled, "S1ABCDEF")) << read_bytes(untitled);
  EXPECT_EQ(read_bytes(letter).find("S1"), std::string::npos);
}

TEST(Workbench, ReloadFromDiskColumnWidthsAndTheCloseButton) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path letter = profile.library() / welcome_letter;
  const std::string stored_width = "return localStorage.getItem('penwick11.middleWidth');";
  const std::string middle_width = "return Math.round(document.getElementById('middle').getBoundingClientRect().width);";
  {
    AppRun app(profile);
    wait_for_letter(app);

    // A change made by another program: saving fails, Reload and Confirm show the disk's text.
    penwick::testing::write_bytes(letter, "Written elsewhere.\n");
    type_at_end(app, "Mine.");
    EXPECT_TRUE(app.page_eventually("document.querySelector('.error-banner')?.textContent.includes('磁盘上的原稿已发生变化')", 30s));
    click_on(app, ".error-banner button:nth-of-type(2)");
    EXPECT_TRUE(app.page_eventually("document.querySelector('dialog.sheet[open]') !== null"));
    screenshot("workbench-reload-sheet");
    click_on(app, "dialog.sheet .primary");
    EXPECT_TRUE(app.page_eventually(
        "document.querySelector('.cm-content').textContent === 'Written elsewhere.' && "
        "document.querySelector('.error-banner') === null"));

    // Dragging the middle divider stores the width on release.
    const int width = std::stoi(app.eval(middle_width));
    const Point divider = point_in(app, ".column-divider[aria-controls=middle]");
    in_window(app, "mousemove --window " + app.window_id() + " " + std::to_string(divider.x) + " " +
                     std::to_string(divider.y) + " mousedown 1 mousemove_relative --sync 30 0 mousemove_relative --sync 30 0 mouseup 1");
    EXPECT_TRUE(app.page_eventually("localStorage.getItem('penwick11.middleWidth') === '" + std::to_string(width + 60) + "'"));

    // The caption bar's close button quits like any close: the typed text is saved first.
    type_at_end(app, " Closing.");
    click_on(app, ".win-caption-close");
    EXPECT_EQ(app.wait_exit(), 0);
    EXPECT_EQ(read_bytes(letter), "Written elsewhere.\n Closing.");
  }
  AppRun app(profile);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.tree-row') !== null"));
  const std::string dragged = app.eval(stored_width);
  EXPECT_TRUE(app.page_eventually("String(Math.round(document.getElementById('middle').getBoundingClientRect().width)) === " +
                                  dragged));
  screenshot("workbench-restarted");
  click_on(app, ".column-divider[aria-controls=middle]", "click --repeat 2 --delay 80 1");
  EXPECT_TRUE(app.page_eventually("localStorage.getItem('penwick11.middleWidth') === 'null'"));
  // The look's default: 19 % of the 1,280-pixel window.
  EXPECT_EQ(app.eval(middle_width), "243");
}

}  // namespace
}  // namespace penwick::e2e
