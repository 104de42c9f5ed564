// Formatting, the typesetting panel and the settings page in the real window:
// a palette style rewrites the file and one undo restores it, a size change
// over a selection lands in the root's manifest, the night theme reaches the
// native menu and outlives a restart, and Migrate… runs the real folder chooser.
#include <gtest/gtest.h>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;

void press(AppRun& app, const std::string& names) {
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " key --clearmodifiers " + names));
}

// A real pointer click on the centre of the first element that `selector` matches (the page fills the window).
void click_on(AppRun& app, const std::string& selector) {
  const auto box = app.eval_value("const box = document.querySelector(`" + selector +
                                  "`).getBoundingClientRect(); return [Math.round(box.x + box.width / 2), "
                                  "Math.round(box.y + box.height / 2)];");
  const std::string window = app.window_id();
  static_cast<void>(run_command("xdotool windowactivate --sync " + window));
  const std::string origin = run_command("xdotool getwindowgeometry --shell " + window + " | grep -E '^(X|Y)=' | cut -d= -f2");
  const std::size_t line_end = origin.find('\n');
  const int x = std::stoi(origin.substr(0, line_end)) + static_cast<int>(box.items()[0].number());
  const int y = std::stoi(origin.substr(line_end + 1)) + static_cast<int>(box.items()[1].number());
  static_cast<void>(run_command("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
}

// Keys for the editor: its text area takes the focus first.
void press_in_editor(AppRun& app, const std::string& names) {
  app.eval("document.querySelector('.cm-content').focus(); return null;");
  EXPECT_TRUE(app.page_eventually("document.activeElement?.classList.contains('cm-content')"));
  press(app, names);
}

// The welcome letter is open and saved.
constexpr std::string_view letter_ready =
    "document.querySelector('.cm-content')?.textContent.startsWith('# 写给用户的一封信') && "
    "document.querySelector('.save-state').textContent === '已保存'";

bool file_starts_with(const fs::path& path, const std::string& text) {
  return fs::exists(path) && read_bytes(path).starts_with(text);
}

// The size bands of the manifest's one typography record, white space removed; empty without any.
std::string size_bands(const fs::path& manifest) {
  if (!fs::exists(manifest)) return {};
  std::string compact = read_bytes(manifest);
  std::erase_if(compact, [](char c) { return c == ' ' || c == '\n'; });
  const std::size_t start = compact.find(R"("size":)");
  if (start == std::string::npos) return {};
  return compact.substr(start + 7, compact.find(']', start) - start - 6);
}

constexpr std::string_view size_plus = ".type-setting .type-adjust button:last-child";

TEST(Formatting, PaletteStylesSizeBandsAndTheNightTheme) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path letter = profile.library() / welcome_letter;
  const fs::path manifest = profile.library() / ".novel" / "manifest.json";
  {
    AppRun app(profile);
    EXPECT_TRUE(app.page_eventually(letter_ready));

    // The first line selected with the keyboard, the panel opened, H2 pressed.
    press_in_editor(app, "ctrl+Home shift+End");
    click_on(app, "[aria-controls=type-inspector]");
    EXPECT_TRUE(app.page_eventually("document.activeElement?.id === 'type-inspector'"));
    click_on(app, "[data-style=h2]");
    EXPECT_TRUE(eventually([&] { return file_starts_with(letter, "## 写给用户的一封信\n"); }, 30s));
    screenshot("format-h2");
    // The style gave the focus back to the editor, so the window's Ctrl+Z reaches its history.
    EXPECT_TRUE(app.page_eventually("document.activeElement?.classList.contains('cm-content')"));
    press(app, "ctrl+z");
    EXPECT_TRUE(eventually([&] { return file_starts_with(letter, "# 写给用户的一封信\n"); }, 30s));

    // Size "+" over the selected first line: one band over exactly its ten characters, saved in the manifest.
    press_in_editor(app, "ctrl+Home shift+End");
    click_on(app, std::string(size_plus));
    EXPECT_TRUE(eventually([&] { return size_bands(manifest) == R"([{"from":0,"to":10,"value":20.0}])"; }, 30s))
        << size_bands(manifest);
    EXPECT_TRUE(app.page_eventually("document.querySelector('.type-scope').textContent.includes('已选文字')"));
    screenshot("format-size-band");

    // Without a selection the same button changes the page default and no band.
    const std::string before = size_bands(manifest);
    press_in_editor(app, "Right");
    EXPECT_TRUE(app.page_eventually("document.querySelector('.type-scope').textContent.includes('页面默认排版')"));
    click_on(app, std::string(size_plus));
    EXPECT_TRUE(app.page_eventually("JSON.parse(localStorage.getItem('penwick11.prefs')).size === 20"));
    EXPECT_TRUE(app.page_eventually("document.querySelector('.save-state').textContent === '已保存'"));
    EXPECT_EQ(size_bands(manifest), before);

    // Ctrl+, opens the settings; Night switches the palette and the native menu's check mark.
    press(app, "ctrl+comma");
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
    press(app, "Escape");
    EXPECT_TRUE(app.page_eventually(
        "document.querySelector('.general-settings') === null && !document.querySelector('.editor-host').hidden"));
    press(app, "ctrl+q");
    EXPECT_EQ(app.wait_exit(), 0);
  }
  AppRun app(profile);
  EXPECT_TRUE(app.page_eventually("document.documentElement.dataset.theme === 'night'"));
}

TEST(Formatting, MigrateRunsTheFolderChooser) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path target = home.path() / "Elsewhere";
  fs::create_directories(target);
  AppRun app(profile);
  EXPECT_TRUE(app.page_eventually(letter_ready));
  press(app, "ctrl+comma");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.path-setting code')?.textContent.endsWith('/文稿箱')"));

  // Cancelled: the page stays.
  click_on(app, ".path-setting button");
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 2; })) << "the folder chooser never showed";
  screenshot("settings-migrate-chooser");
  static_cast<void>(run_command("xdotool key Escape"));
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 1; }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.general-settings') !== null"));

  // A folder chosen: the library moves into its "文稿箱" and the page closes.
  click_on(app, ".path-setting button");
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 2; }));
  static_cast<void>(run_command("xdotool key ctrl+l"));
  static_cast<void>(run_command("xdotool type --delay 20 '" + target.string() + "/'"));
  static_cast<void>(run_command("xdotool key Return"));
  EXPECT_TRUE(eventually([&] { return fs::exists(target / "文稿箱" / welcome_letter); }, 30s));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.general-settings') === null"));
  EXPECT_FALSE(fs::exists(profile.library() / welcome_letter));
}

}  // namespace
}  // namespace penwick::e2e
