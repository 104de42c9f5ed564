// Formatting, the typesetting panel and the settings page in the real window:
// a palette style rewrites the file and one undo restores it, the size "+"
// sets a band over the selection or else the page default, beside which the
// line numbers follow the taller lines at once, the night theme
// reaches the native menu and outlives a restart, and Migrate… runs the real
// folder chooser. Then the look in both themes and both languages: the
// sidebar beside a long tree, words that wrap whole, the selection colour,
// icons in a narrow column, the zoom list inside the window and the outline
// filling the middle column.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;

// Presses a button with the keyboard: the button takes the focus, Space presses it.
void press_button(AppRun& app, const std::string& selector) {
  app.eval("document.querySelector(`" + selector + "`).focus(); return null;");
  EXPECT_TRUE(app.page_eventually("document.activeElement === document.querySelector(`" + selector + "`)"));
  press_keys(app, "space");
}

// Keys for the editor: its text area takes the focus first.
void press_in_editor(AppRun& app, const std::string& names) {
  app.eval("document.querySelector('.cm-content').focus(); return null;");
  EXPECT_TRUE(app.page_eventually("document.activeElement?.classList.contains('cm-content')"));
  press_keys(app, names);
}

// A real click on a button of the typesetting panel, scrolled into its view first.
void click_panel_button(AppRun& app, const std::string& selector) {
  app.eval("document.querySelector(`" + selector + "`).scrollIntoView({block: 'center'}); return null;");
  click_on(app, selector);
}

const std::string size_plus = "#type-inspector [aria-label=\"增大字号\"]";

// Whether the panel's scope line, what its values apply to, reads `text`.
std::string scope_reads(const std::string& text) {
  return "document.querySelector('.type-scope span')?.textContent === '" + text + "'";
}

// The welcome letter is open and saved.
constexpr std::string_view letter_ready =
    "document.querySelector('.cm-content')?.textContent.startsWith('# 写给用户的一封信') && "
    "document.querySelector('.save-state').textContent === '已保存'";

// Each line number with the distance between its top and its line's, as drawn now.
constexpr std::string_view number_offsets = R"(
  const lines = [...document.querySelectorAll('.cm-content > .cm-line')];
  const numbers = [...document.querySelectorAll('.line-numbers .cm-gutterElement')]
      .filter((number) => number.style.visibility !== 'hidden' && /^[0-9]+$/.test(number.textContent));
  const first = Number(numbers[0]?.textContent);
  const top = (element) => element.getBoundingClientRect().top;
  return numbers.map((number) => {
    const line = lines[Number(number.textContent) - first];
    return [Number(number.textContent), line === undefined ? null : Math.round(top(number) - top(line))];
  });)";

// Whether every line number stands at the same height beside its line as the first one does.
constexpr std::string_view numbers_beside_lines = R"((() => {
  const lines = [...document.querySelectorAll('.cm-content > .cm-line')];
  const numbers = [...document.querySelectorAll('.line-numbers .cm-gutterElement')]
      .filter((number) => number.style.visibility !== 'hidden' && /^[0-9]+$/.test(number.textContent));
  const first = Number(numbers[0]?.textContent);
  const top = (element) => element.getBoundingClientRect().top;
  const offsets = numbers.map((number) => {
    const line = lines[Number(number.textContent) - first];
    return line === undefined ? NaN : top(number) - top(line);
  });
  return offsets.length > 10 && offsets.every((offset) => Math.abs(offset - offsets[0]) < 1.5);
})())";

bool file_starts_with(const fs::path& path, const std::string& text) {
  return fs::exists(path) && read_bytes(path).starts_with(text);
}

TEST(Formatting, PaletteStyleUndoAndTheNightTheme) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path letter = profile.library() / welcome_letter;
  {
    AppRun app(profile);
    EXPECT_TRUE(app.page_eventually(letter_ready));

    // The first line selected with the keyboard, the panel opened, H2 pressed.
    press_in_editor(app, "ctrl+Home shift+End");
    click_on(app, "[aria-controls=type-inspector]");
    EXPECT_TRUE(app.page_eventually("document.activeElement?.id === 'type-inspector'"));
    press_button(app, "[data-style=h2]");
    EXPECT_TRUE(eventually([&] { return file_starts_with(letter, "## 写给用户的一封信\n"); }, 30s));
    screenshot("format-h2");
    // The style gave the focus back to the editor, so the window's Ctrl+Z reaches its history.
    EXPECT_TRUE(app.page_eventually("document.activeElement?.classList.contains('cm-content')"));
    press_keys(app, "ctrl+z");
    EXPECT_TRUE(eventually([&] { return file_starts_with(letter, "# 写给用户的一封信\n"); }, 30s));

    // The size "+" clicked with a selection sets a band over exactly that range.
    press_in_editor(app, "ctrl+Home Right Right shift+Right shift+Right shift+Right shift+Right");
    // Every key has arrived: a row pressed while the selection still moves is drawn anew under the pointer.
    EXPECT_TRUE(app.page_eventually("getSelection().toString() === '写给用户' && " + scope_reads("已选文字 · 段落排版")));
    click_panel_button(app, size_plus);
    EXPECT_TRUE(eventually([&] { return stored_size_bands(profile.library(), welcome_letter) == "2-6:20"; }, 30s))
        << stored_size_bands(profile.library(), welcome_letter);
    // Without a selection it raises the page default and writes no band.
    press_in_editor(app, "End");
    EXPECT_TRUE(app.page_eventually(scope_reads("页面默认排版")));
    EXPECT_TRUE(app.page_eventually(numbers_beside_lines)) << app.eval(number_offsets);
    click_panel_button(app, size_plus);
    EXPECT_TRUE(app.page_eventually(
        "document.querySelector('[aria-label=\"字号数值\"]').value === '20' && "
        "document.querySelector('.save-state').textContent === '已保存'"));
    EXPECT_EQ(stored_size_bands(profile.library(), welcome_letter), "2-6:20");
    // Pressed again, now that the editor has no focus to lose, the line numbers follow the taller lines at
    // once, the text not scrolled.
    click_panel_button(app, size_plus);
    EXPECT_TRUE(app.page_eventually("document.querySelector('[aria-label=\"字号数值\"]').value === '21'"));
    EXPECT_TRUE(app.page_eventually(numbers_beside_lines)) << app.eval(number_offsets);
    screenshot("format-size-line-numbers");

    // Ctrl+, opens the settings; Night switches the palette and the native menu's check mark.
    press_keys(app, "ctrl+comma");
    EXPECT_TRUE(app.page_eventually("document.querySelector('.general-settings') !== null"));
    EXPECT_TRUE(app.page_eventually("document.querySelector('#type-inspector') === null"));
    click_on(app, ".setting-segments button:nth-child(2)");
    EXPECT_TRUE(app.page_eventually(
        "document.documentElement.dataset.theme === 'night' && "
        "getComputedStyle(document.body).getPropertyValue('--paper').trim() === '#202320'"));
    screenshot("settings-night");
    click_on(app, "[data-menu=view]");
    EXPECT_TRUE(eventually([&] { return app.visible_windows() == 2; }));
    static_cast<void>(run_command("xdotool key Down Down Right"));
    EXPECT_TRUE(eventually([&] { return app.visible_windows() == 3; }));
    screenshot("settings-night-menu");
    static_cast<void>(run_command("xdotool key Escape Escape"));
    EXPECT_TRUE(eventually([&] { return app.visible_windows() == 1; }));

    // Escape returns to the manuscript.
    press_keys(app, "Escape");
    EXPECT_TRUE(app.page_eventually(
        "document.querySelector('.general-settings') === null && !document.querySelector('.editor-host').hidden"));
    press_keys(app, "ctrl+q");
    EXPECT_EQ(app.wait_exit(), 0);
  }
  AppRun app(profile);
  EXPECT_TRUE(app.page_eventually("document.documentElement.dataset.theme === 'night'"));
}

TEST(Formatting, CancellingMigrateKeepsTheSettingsPage) {
  TempFolder home;
  const Profile profile{home.path()};
  AppRun app(profile);
  EXPECT_TRUE(app.page_eventually(letter_ready));
  press_keys(app, "ctrl+comma");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.path-setting code')?.textContent.endsWith('/文稿箱')"));

  // Cancelled: the page stays.
  click_on(app, ".path-setting button");
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 2; })) << "the folder chooser never showed";
  screenshot("settings-migrate-chooser");
  static_cast<void>(run_command("xdotool key Escape"));
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 1; }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.general-settings') !== null"));
}

// The text's background behind the editor's selection, as drawn.
const std::string selection_colour =
    "getComputedStyle(document.querySelector('.cm-selectionBackground')).backgroundColor";

// Words of the first line that the wrapping cut in two (their first and last
// letters stand on different rows), whether the second line (one word longer
// than a row) and the third (Chinese) wrap at all.
constexpr std::string_view wrapping = R"(
  // A range that starts where a row begins also names the end of the row before, as an empty box.
  const top = (node, at) => {
    const range = document.createRange();
    range.setStart(node, at);
    range.setEnd(node, at + 1);
    return Math.round([...range.getClientRects()].find((box) => box.width > 0).top);
  };
  const rows = (line) => {
    const range = document.createRange();
    range.selectNodeContents(line);
    return new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size;
  };
  const [latin, long, chinese] = document.querySelectorAll('.cm-line');
  const split = [];
  const walker = document.createTreeWalker(latin, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (const word of node.data.matchAll(/[A-Za-z]+/g)) {
      if (top(node, word.index) !== top(node, word.index + word[0].length - 1)) split.push(word[0]);
    }
  }
  return [split.length, rows(latin) > 1, rows(long) > 1, rows(chinese) > 1];)";

TEST(Formatting, TheLookInBothThemesAndLanguages) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path book = profile.library() / "长篇";
  fs::create_directories(book);
  for (int chapter = 1; chapter <= 300; ++chapter) {
    penwick::testing::write_bytes(book / ("第" + std::to_string(1000 + chapter).substr(1) + "章.md"),
                                  "# 第" + std::to_string(chapter) + "章\n正文。\n");
  }
  std::string latin;
  std::string chinese;
  for (int words = 0; words < 20; ++words) latin += "Markdown PROBE wrapping ";
  for (int verses = 0; verses < 8; ++verses) chinese += "春风又绿江南岸，明月何时照我还。";
  penwick::testing::write_bytes(profile.library() / "Latin.md", latin + "\n" + std::string(300, 'X') + "\n" + chinese + "\n");
  AppRun app(profile);
  EXPECT_TRUE(app.page_eventually(letter_ready));

  // Three hundred rows expanded: the tree scrolls inside its own area, the buttons above keep their size.
  app.eval("document.querySelector('[data-tree-rel=\"长篇\"]').click(); return null;");
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel^=\"长篇/\"]')?.getAttribute('aria-setsize') === '300'"));
  EXPECT_EQ(app.eval(R"(const height = (selector) => document.querySelector(selector).getBoundingClientRect().height;
    const tree = document.querySelector('.tree'), sidebar = document.getElementById('sidebar');
    return [height('.sidebar-action.create'), height('.places .place'), height('.create-folder'), height('.add-root'),
            tree.scrollHeight > tree.clientHeight, sidebar.scrollHeight > sidebar.clientHeight];)"),
            "[43,37,37,37,true,false]");

  // Latin words wrap whole; a word longer than the line and Chinese still break. The tree builds the rows in
  // view, so the manuscript below the long folder is scrolled to first.
  app.eval("const tree = document.querySelector('.tree'); tree.scrollTop = tree.scrollHeight; return null;");
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel=\"Latin.md\"]') !== null"));
  app.eval("document.querySelector('[data-tree-rel=\"Latin.md\"]').click(); return null;");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('Markdown PROBE')"));
  EXPECT_EQ(app.eval(wrapping), "[0,true,true,true]");

  // The theme's selection colour, focused or not, in both themes.
  const auto selection_drawn = [&](const std::string& colour) {
    press_in_editor(app, "ctrl+a");
    EXPECT_TRUE(app.page_eventually(selection_colour + " === '" + colour + "'")) << app.eval("return " + selection_colour + ";");
    app.eval("document.querySelector('.tree-row').focus(); return null;");
    EXPECT_TRUE(app.page_eventually("!document.querySelector('.cm-editor').classList.contains('cm-focused') && " +
                                    selection_colour + " === '" + colour + "'"))
        << app.eval("return " + selection_colour + ";");
  };
  selection_drawn("rgb(199, 218, 201)");
  screenshot("look-day-zh");
  app.eval("window.__penwickEmit('writer-menu', 'night'); return null;");
  EXPECT_TRUE(app.page_eventually("document.documentElement.dataset.theme === 'night'"));
  selection_drawn("rgb(67, 93, 77)");
  screenshot("look-night-zh");

  // In English, the zoom list of the Word preview opens inside the window.
  app.eval("window.__penwickEmit('writer-menu', 'en'); return null;");
  EXPECT_TRUE(app.page_eventually("document.documentElement.lang === 'en'"));
  click_on(app, "[data-format=word]");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.word-preview')?.dataset.ready === 'true'"));
  const std::string main_window = app.window_id();
  click_on(app, ".page-zoom select");
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 2; })) << "the zoom list never showed";
  screenshot("look-night-en-zoom-list");
  const Box window = window_box(main_window);
  const Box list = window_box(popup_window(main_window));
  EXPECT_GE(list.y, window.y);
  EXPECT_LE(list.y + list.height, window.y + window.height) << "the list ends " << list.y + list.height - window.y
                                                            << " pixels below the window's top, which is " << window.height << " high";
  EXPECT_GE(list.x, window.x);
  EXPECT_LE(list.x + list.width, window.x + window.width) << "the list ends " << list.x + list.width - window.x
                                                          << " pixels right of the window's left, which is " << window.width << " wide";
  // The list is the page's drop-down: a choice from it reaches the page.
  static_cast<void>(run_command("xdotool key Down Return"));
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 1; }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.page-zoom select').value === 'page'"));

  // The details: outline-only gives the whole middle column to the heading outline, its head included.
  app.eval("document.querySelector('.segments button:nth-child(2)').click(); return null;");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.detail-actions') !== null"));
  click_on(app, ".outline-expand");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.middle-head') === null && "
                                  "document.querySelector('.outline-expand').getAttribute('aria-pressed') === 'true'"));
  screenshot("look-night-en-outline-only");
  click_on(app, ".outline-expand");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.middle-head') !== null"));

  // The smallest window: the details' icons keep their size in the narrow middle column, the preview's controls all show.
  app.eval("window.__penwickEmit('writer-menu', 'day'); return null;");
  EXPECT_TRUE(app.page_eventually("document.documentElement.dataset.theme === 'day'"));
  static_cast<void>(run_command("xdotool windowsize --sync " + app.window_id() + " 830 530"));
  EXPECT_TRUE(app.page_eventually("innerWidth === 830 && innerHeight === 530"));
  EXPECT_EQ(app.eval("return [...document.querySelectorAll('.detail-actions svg')].map((icon) => icon.getBoundingClientRect().width);"),
            "[14,14,14,14,14,14]");
  EXPECT_EQ(app.eval(R"(const height = (selector) => document.querySelector(selector).getBoundingClientRect().height;
    return [height('.sidebar-action.create'), height('.places .place'), height('.add-root')];)"),
            "[43,35,37]");
  EXPECT_EQ(app.eval(R"(const footer = document.querySelector('.word-controls').getBoundingClientRect();
    return [...document.querySelectorAll('.word-controls button, .word-controls select')]
      .every((control) => { const box = control.getBoundingClientRect(); return box.left >= footer.left && box.right <= footer.right; });)"),
            "true");
  screenshot("look-day-en");
}

}  // namespace
}  // namespace penwick::e2e
