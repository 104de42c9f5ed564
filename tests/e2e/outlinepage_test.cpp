// The outline page in the real window: a branch of the library's book map
// renamed with real keys lands in the map file, a pause in the typing leaving
// the field as typed; an OPML export goes through
// the real save dialog and other programs read it back; a map file changed
// from outside is never overwritten, and Discard shows the file's adjustments;
// a change past the map's size bound is refused in the writer's language.
#include <gtest/gtest.h>

#include <regex>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::b3sum_of;
using penwick::testing::read_bytes;
using penwick::testing::write_bytes;

// Clicks the element the page expression `element` names, from inside the page.
void click_element(AppRun& app, const std::string& element) { app.eval("(" + element + ").click(); return null;"); }

const std::string file_branch = "document.querySelectorAll('.branch')[1]";
const std::string status = "document.querySelector('.map-status')?.textContent";

const std::string title_field = "document.querySelector('.node-panel input')";

// Selects the letter's branch and selects the whole title in the node panel.
void select_file_branch_title(AppRun& app) {
  app.eval(file_branch + ".dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, button: 0})); return null;");
  app.eval(title_field + ".focus(); return null;");
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " key --clearmodifiers ctrl+a"));
}

void type_title(const std::string& text) { static_cast<void>(run_command("xdotool type --delay 20 '" + text + "'")); }

// Selects the letter's branch and types a new title into the node panel with real keys.
void rename_file_branch(AppRun& app, const std::string& title) {
  select_file_branch_title(app);
  type_title(title);
}

TEST(OutlinePage, BookMapRenameExportAndConflict) {
  TempFolder home;
  const Profile profile{home.path()};
  // A chapter whose title is longer than the window is wide, after the letter.
  std::string long_title = "第二章";
  for (int clause = 0; clause < 14; ++clause) long_title += "风从山谷里吹来，吹过了整片松林，";
  fs::create_directories(profile.library());
  write_bytes(profile.library() / "长章.md", "# " + long_title + "\n正文。\n");
  AppRun app(profile);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.save-state')?.textContent === '已保存'"));

  click_element(app, "document.querySelector(\".place[aria-label='全书大纲']\")");
  EXPECT_TRUE(app.page_eventually("document.querySelectorAll('.book-outline-row').length > 0"));
  screenshot("outline-list");
  click_element(app, "[...document.querySelectorAll('[role=tab]')].find((tab) => tab.textContent === '全书导图')");
  EXPECT_TRUE(app.page_eventually(status + " === '调整已保存到作品文件夹'"));

  // A title heading's parent list: every entry tells itself apart (a
  // manuscript from the heading that repeats its title), and the list stays
  // inside the window though its labels are wider.
  app.eval("const heading = [...document.querySelectorAll('.branch')].filter((b) => b.getAttribute('aria-label').startsWith('第二章'))[1];"
           "heading.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, button: 0})); return null;");
  const std::string parents = "[...document.querySelectorAll('.node-panel select option')].map((o) => o.textContent.replace(/^\u3000+/, ''))";
  EXPECT_TRUE(app.page_eventually(parents + ".some((label) => label.endsWith(' · 长章.md'))"));
  EXPECT_EQ(app.eval("const labels = " + parents + "; return new Set(labels).size === labels.length;"), "true");
  click_on(app, ".node-panel select");
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 2; })) << "the parent list never showed";
  screenshot("outline-parent-list");
  EXPECT_TRUE(popup_inside_window(app)) << window_box(app.window_id()).x << "," << window_box(app.window_id()).width << " "
                                        << window_box(popup_window(app.window_id())).x << "," << window_box(popup_window(app.window_id())).width;
  press_keys(app, "Escape");
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 1; }));

  // Renamed with real keys and a writer's pause after the first word: the
  // pause writes that word to the map file, and the space typed before the
  // next word stays in the field; after the next pause the file holds both.
  const std::string key_hash = run_command("printf '%s' '[\"book\",\"\"]' | b3sum --no-names");
  const fs::path map_file = profile.library() / ".novel" / "maps" / (key_hash + ".json");
  rename_file_branch(app, "Renamed ");
  EXPECT_TRUE(eventually([&] { return file_contains(map_file, "\"Renamed\""); }, 30s)) << map_file;
  type_title("branch");
  ASSERT_TRUE(eventually([&] { return file_contains(map_file, "Renamed branch"); }, 30s)) << read_bytes(map_file);
  EXPECT_TRUE(app.page_eventually(file_branch + ".getAttribute('aria-label') === 'Renamed branch'"));
  screenshot("outline-book-map");

  // Exported as OPML through the real save dialog, the path typed.
  const fs::path exported = home.path() / "book.opml";
  app.eval(R"(const select = document.querySelector('.map-export select');
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, 'opml');
    select.dispatchEvent(new Event('change', {bubbles: true})); return true;)");
  click_element(app, "document.querySelector('.map-export button')");
  const std::string dialog = run_command("xdotool search --sync --onlyvisible --name '^导出思维导图$' | head -n 1");
  ASSERT_FALSE(dialog.empty()) << "the save dialog never opened";
  static_cast<void>(run_command("xdotool windowactivate --sync " + dialog + " key ctrl+a"));
  static_cast<void>(run_command("xdotool type --delay 20 '" + exported.string() + "'"));
  static_cast<void>(run_command("xdotool key Return"));
  EXPECT_TRUE(app.page_eventually(status + " === '导图已导出'", 30s));
  ASSERT_TRUE(fs::exists(exported));
  EXPECT_EQ(run_command("xmllint --noout '" + exported.string() + "' 2>&1; echo $?"), "0");
  const std::string native = run_command("pandoc -f opml -t native '" + exported.string() + "'");
  // Nested like the tree: library, the renamed letter, its title heading, the two sections below it, then the long chapter and its heading.
  std::string levels;
  const std::regex header(R"(Header\s+(\d))");
  for (auto it = std::sregex_iterator(native.begin(), native.end(), header); it != std::sregex_iterator(); ++it) {
    levels += (*it)[1].str();
  }
  EXPECT_EQ(levels, "1234423") << native;
  EXPECT_NE(native.find(R"(Str "Renamed" , Space , Str "branch")"), std::string::npos) << native;

  // Changed from outside: the next save is refused, the file stays as it is, Discard shows it.
  std::string outside = read_bytes(map_file);
  outside.replace(outside.find("Renamed branch"), 14, "Outside change");
  write_bytes(map_file, outside);
  const std::string outside_hash = b3sum_of(map_file);
  // Emptied, and a writer's thought before the new title: the field stays
  // empty for it, also once the pause in the typing has been taken, which
  // frees the map's tabs again (they are held while a title is typed).
  app.eval("const tab = document.querySelector('[role=tab]'); window.tabHeld = [];"
           "new MutationObserver(() => window.tabHeld.push(tab.disabled)).observe(tab, {attributeFilter: ['disabled']}); return null;");
  select_file_branch_title(app);
  press_keys(app, "BackSpace");
  EXPECT_TRUE(app.page_eventually("window.tabHeld.includes(true) && window.tabHeld.at(-1) === false"));
  EXPECT_EQ(app.eval("return " + title_field + ".value;"), "\"\"");
  type_title("Mine again");
  EXPECT_TRUE(app.page_eventually(title_field + ".value === 'Mine again'"));
  EXPECT_TRUE(app.page_eventually(status + "?.startsWith('导图文件已在别处修改。')", 30s));
  EXPECT_EQ(b3sum_of(map_file), outside_hash);
  EXPECT_TRUE(app.page_eventually("document.querySelector('[role=tab]').disabled"));
  screenshot("outline-map-conflict");
  click_element(app, "[...document.querySelectorAll('.map-status button')].find((b) => b.textContent === '放弃本地调整并重载')");
  EXPECT_TRUE(app.page_eventually(file_branch + ".getAttribute('aria-label') === 'Outside change' && " + status +
                                  " === '调整已保存到作品文件夹' && !document.querySelector('[role=tab]').disabled"));
  EXPECT_EQ(b3sum_of(map_file), outside_hash);

  // A map file at its size bound loads; a change that would take it past
  // the bound is refused in words of the writer's language, and the file
  // stays as it is.
  constexpr std::size_t map_bound = 8 << 20;
  std::string full = read_bytes(map_file);
  const std::string labels = "\"labels\": {\n      ";
  const std::size_t entry_bytes = std::string("\"padding\": \"\",\n      ").size();
  full.insert(full.find(labels) + labels.size(),
              "\"padding\": \"" + std::string(map_bound - full.size() - entry_bytes, 'x') + "\",\n      ");
  write_bytes(map_file, full);
  ASSERT_EQ(fs::file_size(map_file), map_bound);
  const std::string full_hash = b3sum_of(map_file);
  rename_file_branch(app, "Mine again");
  EXPECT_TRUE(app.page_eventually(status + "?.startsWith('导图文件已在别处修改。')", 30s));
  click_element(app, "[...document.querySelectorAll('.map-status button')].find((b) => b.textContent === '放弃本地调整并重载')");
  EXPECT_TRUE(app.page_eventually(status + " === '调整已保存到作品文件夹'", 30s));
  rename_file_branch(app, "A title one too many");
  EXPECT_TRUE(app.page_eventually(status + "?.startsWith('导图太大（超过 8 MB），这次调整没有保存。可删去一些分支后重试。')", 30s));
  EXPECT_EQ(b3sum_of(map_file), full_hash);
  for (const auto& [language, sentence] : {std::pair<std::string, std::string>{"en", "The map is too large (over 8 MB); this change was not saved."},
                                            {"zh", "导图太大（超过 8 MB），这次调整没有保存。"}}) {
    app.eval("window.__penwickEmit('writer-menu', '" + language + "'); return null;");
    EXPECT_TRUE(app.page_eventually(status + "?.startsWith('" + sentence + "')"));
    screenshot("outline-map-too-large-" + language);
    app.eval("window.__penwickEmit('writer-menu', 'night'); return null;");
    EXPECT_TRUE(app.page_eventually("document.documentElement.dataset.theme === 'night'"));
    screenshot("outline-map-too-large-night-" + language);
    app.eval("window.__penwickEmit('writer-menu', 'day'); return null;");
  }
  click_element(app, "[...document.querySelectorAll('.map-status button')].find((b) => b.textContent === '放弃本地调整并重载')");
  EXPECT_TRUE(app.page_eventually(status + " === '调整已保存到作品文件夹'", 30s));

  // Free again: the back button leaves the page.
  click_element(app, "document.querySelector('.page-back')");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.atlas-sheet') === null"));
}

}  // namespace
}  // namespace penwick::e2e
