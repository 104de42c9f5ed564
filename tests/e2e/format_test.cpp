// Formatting, the typesetting panel and the settings page in the real window:
// a palette style rewrites the file and one undo restores it, the size "+"
// sets a band over the selection or else the page default, the night theme
// reaches the native menu and outlives a restart, and Migrate… runs the real
// folder chooser.
#include <gtest/gtest.h>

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
    click_panel_button(app, size_plus);
    EXPECT_TRUE(app.page_eventually(
        "document.querySelector('[aria-label=\"字号数值\"]').value === '20' && "
        "document.querySelector('.save-state').textContent === '已保存'"));
    EXPECT_EQ(stored_size_bands(profile.library(), welcome_letter), "2-6:20");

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

}  // namespace
}  // namespace penwick::e2e
