// The library tree, the middle list and search in the real window: entries
// dragged with the pointer move on disk, the row menu renames, the details
// outline and search hits put the caret where the next key lands.
#include <gtest/gtest.h>

#include <fstream>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string row(const std::string& rel) { return "[data-root=\"managed\"][data-tree-rel=\"" + rel + "\"]"; }

// Presses on one row, travels in small steps and releases at `share` of the target row's height.
void drag_row(AppRun& app, const std::string& from, const std::string& onto, double share) {
  in_window(app, drag_command(app, from, onto, share));
}

std::string open_rel(AppRun& app) {
  return app.eval("return document.querySelector('.tree-row.selected[data-folder=\"false\"]')?.dataset.treeRel ?? '';");
}

bool saved(AppRun& app) { return app.page_eventually("document.querySelector('.save-state').textContent === '已保存'"); }

TEST(LibraryTree, DragsRenamesAndJumpsFromTheOutline) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path library = profile.library();
  write_text(library / "卷一" / "子" / "说明.md", "子文件夹里的稿子\n");
  write_text(library / "甲.md", "甲的正文\n");
  write_text(library / "乙.md", "# 一\n\n第一段正文。\n\n## 二\n\n第二段正文。\n");
  AppRun app(profile);
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('# 写给用户的一封信')"));
  ASSERT_TRUE(app.page_eventually("!!document.querySelector('" + row("甲.md") + "')"));

  // A document dropped on a folder's body moves into it and opens at its new place.
  drag_row(app, row("甲.md"), row("卷一"), 0.6);
  EXPECT_TRUE(eventually([&] { return fs::exists(library / "卷一" / "甲.md") && !fs::exists(library / "甲.md"); }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent === '甲的正文'"));

  // Onto the top edge of another document: placed before it.
  const std::string order = "return [...document.querySelectorAll('.tree-row[aria-level=\"2\"][data-folder=\"false\"]')]"
                            ".map((r) => r.dataset.treeRel).join('|');";
  const std::string before = app.eval(order);
  ASSERT_NE(before.find("乙.md"), std::string::npos) << before;
  drag_row(app, row("乙.md"), row(welcome_letter.string()), 0.1);
  EXPECT_TRUE(eventually([&] { return app.eval(order) == "\"乙.md|" + welcome_letter.string() + "\""; })) << app.eval(order);

  // A folder onto its own subfolder is refused with the sentence, and nothing moves.
  click_on(app, row("卷一") + " .disclosure");
  ASSERT_TRUE(app.page_eventually("!!document.querySelector('" + row("卷一/子") + "')"));
  drag_row(app, row("卷一"), row("卷一/子"), 0.6);
  EXPECT_TRUE(app.page_eventually("document.body.textContent.includes('无法将文件夹移入自身或子文件夹。')"));
  EXPECT_TRUE(fs::exists(library / "卷一" / "子" / "说明.md"));

  // Rename from the row menu: the file follows, the open text and its caret stay.
  click_on(app, row("卷一/甲.md"));
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent === '甲的正文'"));
  type_at_end(app, "X");
  ASSERT_TRUE(saved(app));
  click_on(app, row("卷一/甲.md"), "click 3");
  ASSERT_TRUE(app.page_eventually("!!document.querySelector('.context-menu')"));
  app.eval("[...document.querySelectorAll('.context-menu button')].find((b) => b.textContent === '重命名').click(); return null;");
  ASSERT_TRUE(app.page_eventually("document.activeElement?.classList.contains('name-field')"));
  press_keys(app, "ctrl+a");
  static_cast<void>(run_command("xdotool type --delay 20 'ding.md'"));
  press_keys(app, "Return");
  EXPECT_TRUE(eventually([&] { return fs::exists(library / "卷一" / "ding.md") && !fs::exists(library / "卷一" / "甲.md"); }));
  ASSERT_TRUE(eventually([&] { return open_rel(app) == "\"卷一/ding.md\""; }));
  static_cast<void>(run_command("xdotool type --delay 20 'Y'"));
  EXPECT_TRUE(eventually([&] { return file_contains(library / "卷一" / "ding.md", "XY"); }));

  // A heading of the details outline, then a key: the key lands at that heading's line.
  click_on(app, row("乙.md"));
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('# 一')"));
  click_on(app, ".segments button:last-child");
  ASSERT_TRUE(app.page_eventually("!!document.querySelector('.outline .level2')"));
  screenshot("tree_details_day");
  click_on(app, ".outline .level2");
  static_cast<void>(run_command("xdotool type --delay 20 'Z'"));
  EXPECT_TRUE(eventually([&] { return file_contains(library / "乙.md", "\nZ## 二\n"); }));
  EXPECT_EQ(open_rel(app), "\"乙.md\"");
}

TEST(Search, FindsUnsavedTextLandsOnHitsAndSearchesAgainWhenStale) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path library = profile.library();
  write_text(library / "远方.md", "开头一句。zebrafinch 在此。\n");
  AppRun app(profile);
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('# 写给用户的一封信')"));
  app.eval(R"(window.__finds = 0;
              const send = window.fetch;
              window.fetch = (url, init) => {
                if (String(url).endsWith('/find_in_library')) window.__finds++;
                return send(url, init);
              };
              return null;)");

  // A word typed and not yet saved is found: the pane saves first.
  type_at_end(app, " zebrafinch");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content').textContent.endsWith(' zebrafinch')"));
  click_on(app, ".place[aria-label=\"全书查找\"]");
  ASSERT_TRUE(app.page_eventually("document.activeElement?.getAttribute('aria-label') === '搜索文字'"));
  static_cast<void>(run_command("xdotool type --delay 20 'zebrafinch'"));
  ASSERT_TRUE(app.page_eventually("document.querySelector('.search-pane')?.dataset.loaded === '2'"));
  screenshot("search_pane_day");

  // Enter on the letter's hit, then a key: the key lands at the hit.
  const std::string letter_hit = "[...document.querySelectorAll('.search-hit')].findIndex((b) => b.title === '" +
                                 welcome_letter.string() + "')";
  const int index = static_cast<int>(app.eval_value("return " + letter_hit + ";").number());
  for (int step = 0; step <= index; ++step) press_keys(app, "Down");
  press_keys(app, "Return");
  const std::string editor_focused = "document.activeElement?.classList.contains('cm-content')";
  ASSERT_TRUE(app.page_eventually(editor_focused));
  static_cast<void>(run_command("xdotool type --delay 20 'Q'"));
  EXPECT_TRUE(eventually([&] { return file_contains(library / welcome_letter, " Qzebrafinch"); }));

  // A hit made stale on disk searches again instead of jumping; the new hit lands.
  write_text(library / "远方.md", "前面多了几个字。开头一句。zebrafinch 在此。\n");
  const int finds = static_cast<int>(app.eval_value("return window.__finds;").number());
  click_on(app, ".search-hit[title=\"远方.md\"]");
  EXPECT_TRUE(eventually([&] { return static_cast<int>(app.eval_value("return window.__finds;").number()) > finds; }));
  ASSERT_TRUE(app.page_eventually("!!document.querySelector(\".search-hit[title='远方.md']\")"));
  click_on(app, ".search-hit[title=\"远方.md\"]");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('前面多了几个字')"));
  ASSERT_TRUE(app.page_eventually(editor_focused));
  static_cast<void>(run_command("xdotool type --delay 20 'Q'"));
  EXPECT_TRUE(eventually([&] { return file_contains(library / "远方.md", "开头一句。Qzebrafinch"); }));

  // Escape closes the pane.
  app.eval("document.querySelector('.search-input input').focus(); return null;");
  press_keys(app, "Escape");
  EXPECT_TRUE(app.page_eventually("!document.querySelector('.search-pane')"));
}

TEST(LibraryTree, ImportsFilesDroppedFromAnotherProgramIntoTheFolderUnderThePointer) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path library = profile.library();
  write_text(library / "卷一" / "旧.md", "旧稿\n");
  const fs::path outside = home.path() / "外来.md";
  write_text(outside, "从别处拖来的稿子\n");
  AppRun app(profile);
  ASSERT_TRUE(app.page_eventually("!!document.querySelector('" + row("卷一") + "')"));

  ASSERT_TRUE(drop_files_from_another_program(app, {outside}, point_in(app, row("卷一"))));
  EXPECT_TRUE(eventually([&] { return file_contains(library / "卷一" / "外来.md", "从别处拖来的稿子"); }));
  EXPECT_FALSE(fs::exists(library / "外来.md"));
  EXPECT_TRUE(fs::exists(outside));
}

// The tree draws only the rows in view: a row far down in a folder of 300
// documents is still dragged onto, dropped on from another program and
// brought into view, and the focused row outlives a scroll away from it.
TEST(LibraryTree, AFolderOfHundredsDrawsTheRowsInViewAndKeepsEveryBehaviour) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path library = profile.library();
  constexpr int documents = 300;
  const auto name = [](int number) {
    const std::string digits = std::to_string(number);
    return "稿" + std::string(3 - digits.size(), '0') + digits + ".md";
  };
  for (int number = 1; number <= documents; ++number) write_text(library / "卷一" / name(number), "第" + std::to_string(number) + "稿的正文\n");
  write_text(library / "卷二" / "旧.md", "旧稿\n");
  const fs::path outside = home.path() / "外来.md";
  write_text(outside, "从别处拖来的稿子\n");
  AppRun app(profile);
  ASSERT_TRUE(app.page_eventually("!!document.querySelector('" + row("卷一") + "')"));
  const std::string tree = "document.querySelector('.tree')";
  const auto scroll_tree = [&](const std::string& top) { app.eval(tree + ".scrollTop = " + top + "; return null;"); };
  // Whether the row lies whole inside the tree's visible box.
  const auto in_view = [&](const std::string& rel) {
    return "((row, box) => !!row && row.getBoundingClientRect().top >= box.top && row.getBoundingClientRect().bottom <= box.bottom)"
           "(document.querySelector('" + row(rel) + "'), " + tree + ".getBoundingClientRect())";
  };

  // Selecting the folder expands it: few rows are drawn, each telling its place among its siblings.
  click_on(app, row("卷一"));
  ASSERT_TRUE(app.page_eventually("!!document.querySelector('" + row("卷一/" + name(1)) + "')"));
  EXPECT_LT(app.eval_value("return document.querySelectorAll('.tree-row').length;").number(), 100);
  EXPECT_EQ(app.eval("const first = document.querySelector('" + row("卷一/" + name(1)) + "');"
                     "return [first.getAttribute('aria-posinset'), first.getAttribute('aria-setsize')].join('/');"),
            "\"1/300\"");

  // The focused row stays focused while scrolled away; Tab from it (past its
  // more button) reaches the next row, which comes back into view.
  app.eval("document.querySelector('" + row("卷一/" + name(2)) + "').focus(); return null;");
  scroll_tree(tree + ".scrollHeight");
  ASSERT_TRUE(app.page_eventually(in_view("卷二")));
  EXPECT_EQ(app.eval("return document.activeElement.dataset.treeRel;"), "\"卷一/" + name(2) + "\"");
  press_keys(app, "Tab Tab");
  EXPECT_TRUE(app.page_eventually("document.activeElement?.dataset.treeRel === '卷一/" + name(3) + "'"));
  EXPECT_TRUE(app.page_eventually(in_view("卷一/" + name(3))));

  // The tree scrolled, a row's more button takes the click where it is drawn:
  // the pointer comes over the row, then onto the button; the row's menu
  // opens and the tree stays where it was.
  scroll_tree("29 * 40");
  const std::string far_row = row("卷一/" + name(45));
  ASSERT_TRUE(app.page_eventually(in_view("卷一/" + name(45))));
  const std::string scrolled = app.eval("return " + tree + ".scrollTop;");
  pointer_at(app, point_in(app, far_row), "");
  click_on(app, far_row + " .row-more .tool");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.context-menu') !== null"));
  EXPECT_EQ(app.eval("return " + tree + ".scrollTop;"), scrolled);
  screenshot("tree-more-button-scrolled");
  press_keys(app, "Escape");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.context-menu') === null"));

  // Far down: files dropped from another program on 卷二, then a row dragged onto it.
  scroll_tree(tree + ".scrollHeight");
  ASSERT_TRUE(app.page_eventually(in_view("卷二")));
  ASSERT_TRUE(drop_files_from_another_program(app, {outside}, point_in(app, row("卷二"))));
  EXPECT_TRUE(eventually([&] { return file_contains(library / "卷二" / "外来.md", "从别处拖来的稿子"); }));
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent === '从别处拖来的稿子'"));
  scroll_tree(tree + ".scrollHeight");
  ASSERT_TRUE(app.page_eventually(in_view("卷一/" + name(documents)) + " && " + in_view("卷二")));
  drag_row(app, row("卷一/" + name(documents)), row("卷二"), 0.6);
  EXPECT_TRUE(eventually([&] { return fs::exists(library / "卷二" / name(documents)); }));
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent === '第300稿的正文'"));

  // A manuscript far down opened from the list: its row is marked and brought into view.
  scroll_tree("0");
  ASSERT_TRUE(app.page_eventually(in_view("卷一")));
  click_on(app, row("卷一"));
  ASSERT_TRUE(app.page_eventually("document.querySelector('.list-count')?.textContent === '" + std::to_string(documents - 1) + "'"));
  click_on(app, ".manuscript-list .filter input");
  static_cast<void>(run_command("xdotool type --delay 20 '299'"));
  ASSERT_TRUE(app.page_eventually("document.querySelectorAll('.doc-card').length === 1"));
  click_on(app, ".doc-card");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent === '第299稿的正文'"));
  EXPECT_TRUE(app.page_eventually(in_view("卷一/" + name(299)) + " && document.querySelector('" + row("卷一/" + name(299)) +
                                  "').getAttribute('aria-selected') === 'true'"));
}

}  // namespace
}  // namespace penwick::e2e
