// Ideas, tags, trash, chapter split and chapter management in the real
// window, checked on disk: an idea saved and a draft kept over a restart,
// tags added and ideas saved while the next word is typed, each press taken
// in turn (ideas also through the Pinyin engines), a trashed manuscript
// paged, restored byte for byte and purged, a manuscript split into chapter
// files that join back into it, and a folder reordered. Then what the
// writer sees staying true: a new title in the tree, the trash page following
// the tree, Enter that confirms moving to the trash but never emptying it, the
// banner's offers, a copy that opens as saved, and dialogs that start in the
// home folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <memory>
#include <optional>
#include <vector>

#include "busy_machine.hpp"
#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "tag_typing.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;
using penwick::testing::write_bytes;

// A JavaScript string literal of `text` (the texts here hold no quote or backslash).
std::string quoted(const std::string& text) { return "'" + text + "'"; }

void click_button(AppRun& app, const std::string& text) {
  app.eval("[...document.querySelectorAll('button')].find((b) => b.textContent === " + quoted(text) + ").click(); return null;");
}

void type_keys(AppRun& app, const std::string& text) {
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " type --delay 20 '" + text + "'"));
}

void menu(AppRun& app, const std::string& id) { app.eval("window.__penwickEmit('writer-menu', " + quoted(id) + "); return null;"); }

void open_place(AppRun& app, const std::string& label) {
  app.eval("document.querySelector('.place[aria-label=\"" + label + "\"]').click(); return null;");
}

std::vector<std::string> notes(const Profile& profile) { return manifest_strings(profile.library(), {"notes"}); }

// Every file below `folder`, in the order of their numbered names (the plan's order).
std::vector<fs::path> split_files(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::ranges::sort(files, {}, [](const fs::path& file) { return file.filename().string(); });
  return files;
}

std::string joined(const std::vector<fs::path>& files) {
  std::string bytes;
  for (const auto& file : files) bytes += read_bytes(file);
  return bytes;
}

const std::string two_volumes =
    "\xEF\xBB\xBF"
    "长河 前言\r\n\r\n# 第一卷 风起\r\n\r\n## 第一章 雨\r\n正文一。\r\n\r\n## 第二章 风\r\n正文二。\r\n\r\n"
    "# 第二卷 云涌\r\n\r\n## 第三章 云\r\n正文三。\r\n\r\n## 第四章 雷\r\n正文四。\r\n\r\n## 第五章 电\r\n正文五。\r\n";

// Sends one change (a JavaScript object literal) to the library, as the page's bridge does.
void mutate(AppRun& app, const std::string& change) {
  app.eval("await fetch('/__ipc/mutate', {method: 'POST', headers: {'X-Penwick-IPC': '1', 'Content-Type': 'application/json'}, "
           "body: JSON.stringify({op: " + change + "})}); return null;");
}

void wait_for_welcome(AppRun& app) {
  EXPECT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('# 写给用户的一封信')"));
}

// Tags added one after another, each Return with the next word typed at once, at rest and beside busy loops.
void check_tags(AppRun& app, const Profile& profile) {
  TagTyping tags(app, profile.library(), welcome_letter.string(), false);
  tags.start();
  tags.add_typing_on(5);
  BusyLoops loops{8};
  tags.add_typing_on(5);
}

void check_trash(AppRun& app, const Profile& profile, const std::string& long_text) {
  const fs::path long_file = profile.library() / "长稿.md";
  mutate(app, "{kind: 'trash', at: {root: 'managed', rel: '长稿.md'}}");
  ASSERT_FALSE(fs::exists(long_file));
  open_place(app, "废纸篓");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.trash-entry') !== null"));
  app.eval("document.querySelector('.trash-entry').click(); return null;");
  // Each page has a letter of its own: for a moment after a click the new
  // page's number stands above the old page's text.
  const auto page_is = [&](int number, int bytes) {
    const std::string letter(1, static_cast<char>('a' + number - 1));
    return app.page_eventually("document.querySelector('.trash-page-number')?.textContent === '" + std::to_string(number) +
                               "' && document.querySelector('.trash-text')?.textContent === '" + letter + "'.repeat(" +
                               std::to_string(bytes) + ")");
  };
  EXPECT_TRUE(page_is(1, 16384));
  click_button(app, "下一页");
  EXPECT_TRUE(page_is(2, 16384));
  click_button(app, "下一页");
  EXPECT_TRUE(page_is(3, 7232));
  click_button(app, "上一页");
  EXPECT_TRUE(page_is(2, 16384));
  click_button(app, "上一页");
  EXPECT_TRUE(page_is(1, 16384));
  screenshot("materials-trash-preview");

  click_button(app, "还原");
  EXPECT_TRUE(eventually([&] { return fs::exists(long_file); }));
  EXPECT_EQ(read_bytes(long_file), long_text);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.materials-empty')?.textContent === '废纸篓为空。'"));

  for (const char* rel : {"长稿.md", "草稿.md"}) mutate(app, "{kind: 'trash', at: {root: 'managed', rel: '" + std::string(rel) + "'}}");
  open_place(app, "灵感箱");
  open_place(app, "废纸篓");
  ASSERT_TRUE(app.page_eventually("document.querySelectorAll('.trash-entry').length === 2"));
  click_button(app, "清空废纸篓");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.purge-confirm') !== null"));
  click_button(app, "确认清空");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.materials-empty')?.textContent === '废纸篓为空。'"));
  const fs::path trash = profile.library() / ".novel" / "trash";
  EXPECT_TRUE(!fs::exists(trash) || fs::is_empty(trash));
}

void check_split(AppRun& app, const Profile& profile) {
  app.eval("document.querySelector('[data-tree-rel=\"两卷.md\"]').click(); return null;");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.includes('第五章 电')"));
  menu(app, "split");
  ASSERT_TRUE(app.page_eventually("document.querySelectorAll('.split-parts li').length === 8"));
  screenshot("materials-split-preview");
  click_on(app, ".split-page .primary");
  const fs::path first = profile.library() / "两卷-分章";
  ASSERT_TRUE(eventually([&] { return fs::exists(first); }));
  const auto files = split_files(first);
  ASSERT_EQ(files.size(), 8u);
  EXPECT_EQ(files[0].parent_path().filename(), "000 卷前");
  EXPECT_EQ(files[1].parent_path().filename(), "001 第一卷 风起");
  EXPECT_EQ(files[4].filename(), "0005 第二卷 云涌.md");
  EXPECT_EQ(files[4].parent_path().filename(), "002 第二卷 云涌");
  EXPECT_EQ(joined(files), two_volumes);

  // Keys pressed right after the click either reach the text before the cuts are taken or wait for the answer.
  // The first split's folder is the current one now, so the second goes inside it.
  menu(app, "split");
  ASSERT_TRUE(app.page_eventually("document.querySelectorAll('.split-parts li').length === 8"));
  click_on(app, ".split-page .primary");
  type_keys(app, "typed while splitting ");
  const fs::path second = first / "两卷-分章";
  ASSERT_TRUE(eventually([&] { return fs::exists(second); }))
      << app.eval("return document.querySelector('.error-banner')?.textContent ?? null;");
  const auto cut = split_files(second);
  ASSERT_EQ(cut.size(), 8u);
  for (std::size_t i = 1; i < cut.size(); ++i) EXPECT_TRUE(read_bytes(cut[i]).starts_with("#")) << cut[i];
}

// The details panel's action opens chapter management; a build without it skips this.
TEST(Materials, ChapterManagementReordersAFolder) {
  TempFolder home;
  const Profile profile{home.path()};
  fs::create_directories(profile.library() / "排序");
  for (const char* chapter : {"第一章", "第二章", "第三章"})
    write_bytes(profile.library() / "排序" / (std::string(chapter) + ".md"), std::string("# ") + chapter + "\n");
  AppRun app(profile);
  wait_for_welcome(app);
  app.eval("document.querySelector('[data-tree-rel=\"排序\"]').click(); return null;");
  app.eval("document.querySelector('[data-tree-rel=\"排序/第一章.md\"]')?.click(); return null;");
  if (app.eval("return [...document.querySelectorAll('button')].some((b) => b.textContent.includes('卷章管理'));") != "true")
    GTEST_SKIP() << "no action opens chapter management in this build";
  app.eval("[...document.querySelectorAll('button')].find((b) => b.textContent.includes('卷章管理')).click(); return null;");
  ASSERT_TRUE(app.page_eventually("document.querySelectorAll('.chapter-row').length === 3"));
  // The first entry goes below the second: the folder's order is the tree's first three names in that order.
  const auto shown = app.eval_value("return [...document.querySelectorAll('.chapter-name')].map((b) => b.title.slice(3));");
  ASSERT_EQ(shown.items().size(), 3u);
  const std::vector<std::string> moved{std::string(shown.items()[1].string()), std::string(shown.items()[0].string()),
                                       std::string(shown.items()[2].string())};
  app.eval("document.querySelector('.chapter-move').parentElement.querySelectorAll('.chapter-move')[1].click(); return null;");
  const std::string expected_rels = "'排序/" + moved[0] + ",排序/" + moved[1] + ",排序/" + moved[2] + "'";
  EXPECT_TRUE(app.page_eventually("[...document.querySelectorAll('.chapter-name')].map((b) => b.title).join() === " + expected_rels));
  EXPECT_TRUE(app.page_eventually(
      "[...document.querySelectorAll('[data-tree-rel^=\"排序/\"]')].map((b) => b.dataset.treeRel).join() === " + expected_rels));
  EXPECT_EQ(manifest_strings(profile.library(), {"order", "排序"}), moved);
}

TEST(Materials, IdeasTrashSplitAndChaptersOnDisk) {
  TempFolder home;
  const Profile profile{home.path()};
  const std::string long_text = std::string(16384, 'a') + std::string(16384, 'b') + std::string(7232, 'c');
  fs::create_directories(profile.library());
  write_bytes(profile.library() / "长稿.md", long_text);
  write_bytes(profile.library() / "两卷.md", two_volumes);
  write_bytes(profile.library() / "草稿.md", "一页草稿\n");
  {
    AppRun app(profile);
    wait_for_welcome(app);
    open_place(app, "灵感箱");
    ASSERT_TRUE(app.page_eventually("document.querySelector('.idea-composer textarea') !== null"));
    app.eval("document.querySelector('.idea-composer textarea').focus(); return null;");
    type_keys(app, "rain at night");
    ASSERT_TRUE(app.page_eventually("document.querySelector('.idea-composer textarea').value === 'rain at night'"));
    click_button(app, "保存灵感");
    EXPECT_TRUE(eventually([&] { return notes(profile) == std::vector<std::string>{"rain at night"}; }));
    EXPECT_TRUE(app.page_eventually("document.querySelector('.idea-composer textarea').value === ''"));
    type_keys(app, "a second thought");
    ASSERT_TRUE(app.page_eventually("document.querySelector('.idea-composer textarea').value === 'a second thought'"));
    screenshot("materials-ideas");
    app.send_signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(), 0);
  }
  AppRun app(profile);
  wait_for_welcome(app);
  open_place(app, "灵感箱");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.idea-composer textarea')?.value === 'a second thought'"));
  check_tags(app, profile);
  check_trash(app, profile, long_text);
  check_split(app, profile);
}

// Ideas saved while the writer types on, without an input method and
// through both Pinyin engines, at rest and beside busy loops: a word typed
// right after 保存灵感 stays in the composer without the idea saved; 保存
// pressed again while the first save runs saves what was typed after it; an
// edited idea stays whole in the composer after its save, the word typed
// after it included, and its next save changes it in place.
class IdeasSavedWhileTyping : public ::testing::TestWithParam<std::optional<Engine>> {
 protected:
  TwoManuscripts library;
  std::unique_ptr<InputEngine> engine =
      GetParam() ? std::make_unique<InputEngine>(*GetParam(), library.home.path() / "input-method") : nullptr;
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};

  const std::string composer = ".idea-composer textarea";
  const std::string save = ".idea-actions .primary";

  // What the composer holds after the word's keys, and what a save of that stores.
  [[nodiscard]] std::string typed(const PinyinWord& word) const { return engine ? word.characters : word.letters + " "; }
  [[nodiscard]] std::string stored(const PinyinWord& word) const { return engine ? word.characters : word.letters; }

  // The xdotool actions that type the word's keys at a quick pace.
  [[nodiscard]] static std::string keys_of(const PinyinWord& word) { return "type --delay 20 '" + word.letters + " '"; }

  void composer_shows(const std::string& text, std::chrono::milliseconds limit = 30s) {
    const std::string value = "document.querySelector(" + js_literal(composer) + ").value";
    EXPECT_TRUE(app.page_eventually(value + " === " + js_literal(text), limit)) << "the composer shows " << app.eval("return " + value + ";")
                                                                                  << ", not " << text;
  }

  void ideas_are(const std::vector<std::string>& ideas) {
    EXPECT_TRUE(eventually([&] { return notes(library.profile) == ideas; })) << ::testing::PrintToString(notes(library.profile));
  }

  // The three rounds with five words; the composer is empty before and after.
  void save_while_typing_on(const std::array<PinyinWord, 5>& words) {
    std::vector<std::string> ideas = notes(library.profile);
    const std::size_t first = ideas.size();
    in_window(app, click_at(app, composer) + " " + keys_of(words[0]));
    // The first keys may wait while an engine loads its dictionaries.
    composer_shows(typed(words[0]), 90s);
    in_window(app, click_at(app, save) + " " + click_at(app, composer) + " " + keys_of(words[1]));
    ideas.push_back(stored(words[0]));
    ideas_are(ideas);
    composer_shows(typed(words[1]));

    // `type` takes every argument after it as text: the second click needs a call of its own.
    static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " " + click_at(app, save) + " " +
                                  click_at(app, composer) + " " + keys_of(words[2]) + " && xdotool " + click_at(app, save)));
    ideas.push_back(stored(words[1]));
    ideas.push_back(stored(words[2]));
    ideas_are(ideas);
    composer_shows("");

    const std::string chosen = ".idea-row:nth-child(" + std::to_string(first + 1) + ") .idea-text";
    click_on(app, chosen);
    composer_shows(ideas[first]);
    in_window(app, click_at(app, composer) + " " + keys_of(words[3]));
    const std::string edited = ideas[first] + typed(words[3]);
    composer_shows(edited);
    in_window(app, click_at(app, save) + " " + click_at(app, composer) + " " + keys_of(words[4]));
    ideas[first] = engine ? edited : edited.substr(0, edited.size() - 1);
    ideas_are(ideas);
    composer_shows(edited + typed(words[4]));
    EXPECT_TRUE(app.page_eventually("[...document.querySelectorAll('.idea-actions button')].some((b) => b.textContent === '取消编辑')"))
        << "the composer no longer edits the idea";
    click_on(app, save);
    ideas[first] = edited + stored(words[4]);
    ideas_are(ideas);
    click_button(app, "取消编辑");
    composer_shows("");
  }
};

TEST_P(IdeasSavedWhileTyping, KeepWhatIsTypedAfterTheSaveAndSaveEachPressInTurn) {
  library.open_first(app);
  open_place(app, "灵感箱");
  ASSERT_TRUE(app.page_eventually("document.querySelector(" + js_literal(composer) + ") !== null"));
  save_while_typing_on({PinyinWord{"shanchuan", "山川"}, {"chunfeng", "春风"}, {"taiyang", "太阳"}, {"women", "我们"}, {"yueliang", "月亮"}});
  BusyLoops loops{8};
  save_while_typing_on({tag_words[1], tag_words[2], tag_words[3], tag_words[5], tag_words[6]});
}

INSTANTIATE_TEST_SUITE_P(Real, IdeasSavedWhileTyping,
                         ::testing::Values(std::nullopt, std::optional{Engine::ibus_libpinyin}, std::optional{Engine::fcitx5_pinyin}),
                         [](const auto& info) { return input_method_name(info.param); });

std::size_t trashed_count(const Profile& profile) {
  const fs::path trash = profile.library() / ".novel" / "trash";
  if (!fs::exists(trash)) return 0;
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(trash), fs::directory_iterator()));
}

// Whether `at` lies outside the box of what `selector` matches, which must be shown.
bool away_from(AppRun& app, Point at, const std::string& selector) {
  return app.eval("const box = document.querySelector(\"" + selector + "\").getBoundingClientRect(); return " + std::to_string(at.x) +
                  " < box.left || " + std::to_string(at.x) + " >= box.right || " + std::to_string(at.y) + " < box.top || " +
                  std::to_string(at.y) + " >= box.bottom;") == "true";
}

// In each language, what a real click on `opener` opens (`question`) stands
// away from the pointer; pictured in both themes, then Escape takes it back.
void check_opens_away(AppRun& app, const std::string& opener, const std::string& question, const std::string& picture) {
  for (const std::string language : {"en", "zh"}) {
    SCOPED_TRACE(picture + " " + language);
    menu(app, language);
    EXPECT_TRUE(app.page_eventually("document.documentElement.lang.startsWith('" + language + "')"));
    const Point on_opener = point_in(app, opener);
    click_on(app, opener);
    ASSERT_TRUE(app.page_eventually("document.querySelector('" + question + "') !== null"));
    EXPECT_TRUE(away_from(app, on_opener, question));
    screenshot(picture + "-" + language);
    menu(app, "night");
    EXPECT_TRUE(app.page_eventually("document.documentElement.dataset.theme === 'night'"));
    screenshot(picture + "-night-" + language);
    menu(app, "day");
    press_keys(app, "Escape");
    EXPECT_TRUE(app.page_eventually("document.querySelector('" + question + "') === null"));
  }
}

// Marks the button of the map's node panel reading `label`, so that the real
// pointer can find it; its selector.
std::string marked_map_button(AppRun& app, const std::string& label, const std::string& mark) {
  app.eval("[...document.querySelectorAll('.node-panel button')].find((b) => b.textContent === " + quoted(label) +
           ").dataset.mark = " + quoted(mark) + "; return null;");
  return "[data-mark=" + mark + "]";
}

// The map's removal: a double click on Remove node, quick or slow, only asks,
// and Escape takes that back; its confirmation opens away from the pointer;
// after a click, Enter removes, as a separate click on the confirmation does.
void check_map_removal(AppRun& app) {
  open_place(app, "全书大纲");
  ASSERT_TRUE(app.page_eventually("document.querySelectorAll('.book-outline-row').length > 0"));
  app.eval("[...document.querySelectorAll('[role=tab]')].find((tab) => tab.textContent === '全书导图').click(); return null;");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.map-status')?.textContent === '调整已保存到作品文件夹'"));
  const auto select_a_branch = [&] {
    app.eval("document.querySelectorAll('.branch')[1].dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, button: 0})); return null;");
  };
  const std::string branches = "document.querySelectorAll('.branch').length";
  const std::string asking = "document.querySelector('.node-panel .danger:enabled') !== null";
  const std::string drawn = app.eval("return " + branches + ";");
  select_a_branch();
  const std::string remove = marked_map_button(app, "移除节点", "remove");
  ASSERT_TRUE(app.page_eventually("!document.querySelector('" + remove + "').disabled"));
  for (const int delay : {150, 250, 400}) {
    SCOPED_TRACE("remove node " + std::to_string(delay) + " ms");
    click_on(app, remove, "click --repeat 2 --delay " + std::to_string(delay) + " 1");
    EXPECT_TRUE(app.page_eventually(asking));
    press_keys(app, "Escape");
    EXPECT_TRUE(app.page_eventually("!(" + asking + ")"));
    EXPECT_EQ(app.eval("return " + branches + ";"), drawn);
  }

  check_opens_away(app, remove, ".node-panel .danger:enabled", "map-remove-confirm");

  click_on(app, remove);
  ASSERT_TRUE(app.page_eventually(asking));
  press_keys(app, "Return");
  EXPECT_TRUE(app.page_eventually("(" + branches + ") > 0 && " + branches + " < " + drawn));
  const std::string after_enter = app.eval("return " + branches + ";");
  select_a_branch();
  ASSERT_TRUE(app.page_eventually("!document.querySelector('" + remove + "').disabled"));
  click_on(app, remove);
  ASSERT_TRUE(app.page_eventually(asking));
  click_on(app, marked_map_button(app, "确认移除", "confirm"));
  EXPECT_TRUE(app.page_eventually("(" + branches + ") > 0 && " + branches + " < " + after_enter));
}

// A double click on what asks to confirm, quick or slow, leaves the question
// open and deletes nothing, and Escape after it closes the question; Enter
// after a click cancels; a separate click on the confirming button deletes.
TEST(Materials, ADoubleClickNeverConfirmsADeletion) {
  TempFolder home;
  const Profile profile{home.path()};
  fs::create_directories(profile.library());
  for (const char* name : {"甲.md", "乙.md"}) write_bytes(profile.library() / name, "一页\n");
  write_bytes(profile.library() / "丙.md", "# 丙章\n\n## 一节\n正文。\n\n## 二节\n正文。\n");
  AppRun app(profile);
  wait_for_welcome(app);
  for (const char* idea : {"first idea", "second idea"}) mutate(app, "{kind: 'note', root: 'managed', text: '" + std::string(idea) + "'}");
  for (const char* rel : {"甲.md", "乙.md"}) mutate(app, "{kind: 'trash', at: {root: 'managed', rel: '" + std::string(rel) + "'}}");
  ASSERT_EQ(trashed_count(profile), 2u);

  const auto is_open = [&](const std::string& question) { return "document.querySelector('" + question + "') !== null"; };
  const auto is_closed = [&](const std::string& question) { return "document.querySelector('" + question + "') === null"; };
  const auto double_clicks_ask_only = [&](const std::string& opener, const std::string& question) {
    for (const int delay : {150, 250, 400}) {
      SCOPED_TRACE(opener + " " + std::to_string(delay) + " ms");
      click_on(app, opener, "click --repeat 2 --delay " + std::to_string(delay) + " 1");
      EXPECT_TRUE(app.page_eventually(is_open(question)));
      press_keys(app, "Escape");
      EXPECT_TRUE(app.page_eventually(is_closed(question)));
    }
    click_on(app, opener);
    EXPECT_TRUE(app.page_eventually(is_open(question)));
    press_keys(app, "Return");
    EXPECT_TRUE(app.page_eventually(is_closed(question)));
  };
  const std::string idea_delete = ".idea-row .idea-text + button";
  open_place(app, "灵感箱");
  ASSERT_TRUE(app.page_eventually("document.querySelectorAll('.idea-row').length === 2"));
  double_clicks_ask_only(idea_delete, ".confirm-inline");

  check_opens_away(app, idea_delete, ".confirm-inline", "materials-idea-confirm");

  // Two separate clicks delete: the first idea goes, and nothing went before it.
  click_on(app, idea_delete);
  ASSERT_TRUE(app.page_eventually(is_open(".confirm-inline")));
  click_on(app, ".confirm-inline .danger");
  EXPECT_TRUE(eventually([&] { return notes(profile) == std::vector<std::string>{"second idea"}; }));
  EXPECT_TRUE(app.page_eventually("document.querySelectorAll('.idea-row').length === 1"));

  open_place(app, "废纸篓");
  ASSERT_TRUE(app.page_eventually("document.querySelectorAll('.trash-entry').length === 2"));
  double_clicks_ask_only(".trash-head button", ".purge-confirm");
  double_clicks_ask_only(".trash-line button:last-child", ".purge-confirm");
  click_on(app, ".trash-line button:last-child");
  ASSERT_TRUE(app.page_eventually(is_open(".purge-confirm")));
  screenshot("materials-purge-confirm-of-one");
  click_on(app, ".purge-confirm .danger");
  EXPECT_TRUE(app.page_eventually("document.querySelectorAll('.trash-entry').length === 1"));
  EXPECT_EQ(trashed_count(profile), 1u);

  check_map_removal(app);
}

std::string banner_buttons(AppRun& app) {
  return app.eval("return [...document.querySelectorAll('.error-banner button')].map((button) => button.textContent);");
}

// The banner's reload drops the unsaved text, so it asks first: in a sheet
// whose Confirm stands away from 重新读取, which Escape and Enter (on Cancel)
// close after a click; a double click on 重新读取, quick or slow, never reloads.
void check_reload_asks_away(AppRun& app) {
  const std::string reload = ".error-banner button:nth-of-type(2)";
  const std::string sheet = "document.querySelector('dialog.sheet[open]')";
  const Point on_reload = point_in(app, reload);
  for (const char* key : {"Escape", "Return"}) {
    click_on(app, reload);
    ASSERT_TRUE(app.page_eventually(sheet + " !== null"));
    EXPECT_TRUE(away_from(app, on_reload, "dialog.sheet[open] .primary"));
    press_keys(app, key);
    EXPECT_TRUE(app.page_eventually(sheet + " === null")) << key;
  }
  app.eval("window.clicksSeen = 0; window.addEventListener('click', () => window.clicksSeen++, true); return null;");
  for (const int delay : {150, 250, 400}) {
    SCOPED_TRACE("reload " + std::to_string(delay) + " ms");
    app.eval("window.clicksSeen = 0; return null;");
    click_on(app, reload, "click --repeat 2 --delay " + std::to_string(delay) + " 1");
    ASSERT_TRUE(app.page_eventually("window.clicksSeen === 2"));
    if (app.eval("return " + sheet + " !== null;") == "true") press_keys(app, "Escape");
    EXPECT_TRUE(app.page_eventually(sheet + " === null"));
    EXPECT_EQ(app.eval("return document.querySelector('.save-state').textContent;"), "\"保存失败\"");
  }
}

TEST(Materials, WhatTheWriterSeesStaysTrue) {
  TempFolder home;
  const Profile profile{home.path()};
  fs::create_directories(profile.library());
  write_bytes(profile.library() / "旧稿.md", "旧稿正文\n");
  write_bytes(home.path() / "gbk.txt", "\xc4\xe3\xba\xc3\n");  // 你好 in GBK
  fs::create_directories(home.path() / "drafts");
  AppRun app(profile);
  wait_for_welcome(app);

  // A new manuscript's first line becomes its title in the tree and the middle column once saved.
  press_keys(app, "ctrl+n");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.tree-row[aria-selected=true][data-folder=false] .row-title')?.textContent === '无标题文稿' && "
                                  "document.querySelector('.cm-content')?.textContent === ''"));
  type_at_end(app, "Chapter One");
  EXPECT_TRUE(app.page_eventually(
      "document.querySelector('.tree-row[aria-selected=true][data-folder=false] .row-title')?.textContent === 'Chapter One' && "
      "(document.querySelector('.doc-card.current') ?? document.querySelector('#manuscript-summary h3')).textContent.startsWith('Chapter One')"));
  const std::string rel(app.eval_value("return document.querySelector('.tree-row[aria-selected=true][data-folder=false]').dataset.treeRel;").string());
  const fs::path chapter = profile.library() / rel;
  EXPECT_TRUE(file_contains(chapter, "Chapter One"));

  // The import dialog starts in the home folder: a bare file name finds the file there. Refused, it offers no reload.
  menu(app, "import-txt");
  answer_dialog("导入文稿", "gbk.txt");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.error-banner p')?.textContent === '请选择 MD、TXT、DOC、DOCX 或文本型 PDF。'"));
  type_at_end(app, " and more");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.save-state').textContent === '待保存' && "
                                  "document.querySelectorAll('.error-banner button').length === 1"));
  EXPECT_TRUE(eventually([&] { return file_contains(chapter, "Chapter One and more"); }));

  // The trash page follows a manuscript trashed from the tree's row menu while it is open.
  open_place(app, "废纸篓");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.materials-empty')?.textContent === '废纸篓为空。'"));
  click_on(app, "[data-tree-rel=\"旧稿.md\"]", "click 3");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.context-menu') !== null"));
  click_button(app, "移入废纸篓");
  // Moving to the trash can be undone: Enter confirms.
  EXPECT_TRUE(app.page_eventually("document.querySelector('dialog.sheet[open] .primary') === document.activeElement"));
  press_keys(app, "Return");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.trash-rel')?.textContent === '旧稿.md'"));
  EXPECT_FALSE(fs::exists(profile.library() / "旧稿.md"));
  screenshot("materials-trash-follows-tree");

  // Emptying the trash cannot be undone: the focus starts on Cancel, so Enter cancels, as Escape does.
  const std::string on_cancel = "document.activeElement?.textContent === '取消' && document.activeElement.closest('.purge-confirm') !== null";
  click_button(app, "清空废纸篓");
  EXPECT_TRUE(app.page_eventually(on_cancel));
  screenshot("materials-purge-confirm");
  press_keys(app, "Return");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.purge-confirm') === null"));
  click_button(app, "清空废纸篓");
  EXPECT_TRUE(app.page_eventually(on_cancel));
  press_keys(app, "Escape");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.purge-confirm') === null && "
                                  "document.querySelector('.trash-rel')?.textContent === '旧稿.md'"));
  click_button(app, "清空废纸篓");
  click_button(app, "确认清空");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.materials-empty')?.textContent === '废纸篓为空。'"));

  // The folder dialog starts in the home folder too: a bare folder name adds that folder.
  click_on(app, ".add-root");
  answer_dialog("添加文件夹", "drafts");
  EXPECT_TRUE(app.page_eventually("[...document.querySelectorAll('.tree-row.root-row')].some((row) => row.textContent.includes('drafts'))"));

  // A save refused as read-only offers the copy and the reload.
  click_button(app, "‹ 返回文稿");
  EXPECT_TRUE(app.page_eventually("!document.querySelector('.editor-host').hidden"));
  fs::permissions(chapter, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  type_at_end(app, "!");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.error-banner p')?.textContent === '当前文稿为只读，可将修改另存为副本。'"));
  EXPECT_EQ(banner_buttons(app), R"(["另存副本","重新读取","×"])");
  screenshot("materials-read-only-banner");
  check_reload_asks_away(app);

  // Writable again, Ctrl+S saves, and the save's banner goes with its failure.
  fs::permissions(chapter, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  press_keys(app, "ctrl+s");
  EXPECT_TRUE(eventually([&] { return file_contains(chapter, "Chapter One and more!"); }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.error-banner') === null && "
                                  "document.querySelector('.save-state').textContent === '已保存'"));

  // Refused once more: the copy saved from the banner holds the unsaved text and opens as saved, before any key,
  // its first line a title as the original's is.
  const std::string first_line_is_title = "document.querySelector('.cm-line')?.classList.contains('manuscript-title') === true";
  EXPECT_TRUE(app.page_eventually(first_line_is_title));
  fs::permissions(chapter, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  type_at_end(app, "?");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.save-state').textContent === '保存失败'"));
  click_button(app, "另存副本");
  const fs::path copy = chapter.parent_path() / (chapter.stem().string() + "-副本.md");
  EXPECT_TRUE(eventually([&] { return file_contains(copy, "Chapter One and more!?"); }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.error-banner') === null && "
                                  "document.querySelector('.save-state').textContent === '已保存' && " +
                                  first_line_is_title));
}

}  // namespace
}  // namespace penwick::e2e
