// The Word preview in the real window: a 40-page manuscript on disk is shown
// as sheets, paged with the arrow keys, and left again by a double click on a
// word, which puts the caret right before it in the file; a selection dragged
// in a sheet from plain into bold text stands for its manuscript source,
// emphasis markers included, for the typesetting panel as for the editor; a
// page number typed while the sheets are laid out anew is gone to on Return.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "harness.hpp"
#include "support/test_support.hpp"
#include "text/utf8.hpp"

// A namespace of its own: the window tests are compiled together, and their helpers' names would meet.
namespace penwick::e2e::word_window {
namespace {

using penwick::testing::TempFolder;

const std::string marker_line = "第66行 **粗体字** Zqxmarker 之后的文字。";

// One short paragraph per line, so each page holds the same lines; line 66 lies on the third page.
std::string book_of(int lines) {
  std::string text;
  for (int line = 1; line <= lines; ++line) {
    text += line == 66 ? marker_line : "第" + std::to_string(line) + "行，春风又绿江南岸，明月何时照我还。";
    text += '\n';
  }
  return text;
}

// The file's line that holds the marker, to show what a failed step wrote.
std::string marked_line(const fs::path& file) {
  const std::string text = penwick::testing::read_bytes(file);
  const auto at = text.find("Zqxmarker");
  if (at == std::string::npos) return text.substr(0, 400);
  const auto begin = text.rfind('\n', at) + 1;
  return text.substr(begin, text.find('\n', at) - begin);
}

Point point_of(AppRun& app, const std::string& expression) {
  const auto box = app.eval_value("const box = " + expression +
                                  "; return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];");
  return {static_cast<int>(box.items()[0].number()), static_cast<int>(box.items()[1].number())};
}

// The rectangle of `count` characters of the drawn marker line from visible index `at`.
std::string characters_box(int at, int count) {
  return "(() => { const line = [...document.querySelectorAll('.paper-line')].find(l => l.textContent.includes('Zqxmarker'));"
         " const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT); const range = document.createRange();"
         " let seen = 0; for (let node = walker.nextNode(); node; node = walker.nextNode()) {"
         " const length = node.data.length;"
         " if (seen <= " + std::to_string(at) + " && " + std::to_string(at) + " < seen + length) range.setStart(node, " +
         std::to_string(at) + " - seen);"
         " if (seen < " + std::to_string(at + count) + " && " + std::to_string(at + count) + " <= seen + length) range.setEnd(node, " +
         std::to_string(at + count) + " - seen); seen += length; } return range.getBoundingClientRect(); })()";
}

// Chooses a view mode by its tab. A click that lands while the document is
// still being opened may be taken by the opening; it is given once more.
void choose_mode(AppRun& app, const std::string& mode) {
  const std::string chosen = "document.querySelector('[data-format=" + mode + "]').getAttribute('aria-pressed') === 'true'";
  click_on(app, "[data-format=" + mode + "]");
  if (!app.page_eventually(chosen, 5s)) click_on(app, "[data-format=" + mode + "]");
  ASSERT_TRUE(app.page_eventually(chosen));
}

void wait_ready(AppRun& app) {
  const bool ready = app.page_eventually(
      "document.querySelector('.word-preview')?.dataset.ready === 'true' && "
      "document.querySelector('.paper-line') !== null");
  ASSERT_TRUE(ready) << app.eval(
      "const preview = document.querySelector('.word-preview'); "
      "return preview ? JSON.stringify(preview.dataset) + preview.querySelector('.word-stage').textContent.slice(0, 200) : 'no preview';");
  if (!ready) screenshot("wordview-not-ready");
}

TEST(WordPreview, PagesDoubleClickIntoTheEditorAndSelectionsStandForTheSource) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path book = profile.library() / "长篇.md";
  fs::create_directories(profile.library());
  penwick::testing::write_bytes(book, book_of(1200));
  // Long enough that laying it out takes a while after each typesetting step.
  penwick::testing::write_bytes(profile.library() / "巨著.md", "# 巨著\n" + book_of(20000));
  AppRun app(profile);
  ASSERT_TRUE(app.page_eventually(
      "[...document.querySelectorAll('.tree-row')].some(row => row.textContent.startsWith('第1行')) && "
      "document.querySelector('.cm-content')?.textContent.length > 0"));
  pointer_at(app, point_of(app, "[...document.querySelectorAll('.tree-row')].find(row => row.textContent.startsWith('第1行')).getBoundingClientRect()"),
          "click 1");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content').textContent.startsWith('第1行')"));

  // DOCX, then two pages on with the arrow keys: the marker's page.
  ASSERT_NO_FATAL_FAILURE(choose_mode(app, "word"));
  ASSERT_NO_FATAL_FAILURE(wait_ready(app));
  EXPECT_EQ(app.eval("return Number(document.querySelector('.page-total').textContent.slice(2)) >= 40;"), "true");
  app.eval("document.querySelector('.word-stage').focus(); return null;");
  in_window(app, "key --clearmodifiers Right Right");
  EXPECT_TRUE(app.page_eventually("document.querySelector('[aria-label=\"跳转到页\"]').value === '3'"));
  EXPECT_TRUE(app.page_eventually(
      "document.querySelector('.paper-frame[data-page=\"3\"]')?.textContent.includes('Zqxmarker') && "
      "document.querySelector('.word-preview').dataset.ready === 'true'"));
  screenshot("wordview-paged");

  // A double click on the marker word leaves for the editor with the caret right before it.
  pointer_at(app, point_of(app, characters_box(9, 9)), "click --repeat 2 --delay 80 1");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.word-preview') === null && !document.querySelector('.editor-host').hidden"));
  static_cast<void>(run_command("xdotool type --delay 20 'X'"));
  EXPECT_TRUE(eventually([&] { return file_contains(book, "**粗体字** XZqxmarker"); }, 30s)) << marked_line(book);

  // Back in the preview, continuous: a drag from the plain "行" into the bold "体" selects their source.
  ASSERT_NO_FATAL_FAILURE(choose_mode(app, "word"));
  ASSERT_NO_FATAL_FAILURE(wait_ready(app));
  click_on(app, "[data-display=continuous]");
  EXPECT_TRUE(app.page_eventually(
      "document.querySelector('.word-preview').dataset.display === 'continuous' && "
      "localStorage.getItem('penwick11.wordDisplay') === '\"continuous\"'"));
  ASSERT_NO_FATAL_FAILURE(wait_ready(app));
  // The sheets scroll back to the reading page and fetch its batch: drag once the marker line stands still.
  std::string last_box;
  EXPECT_TRUE(eventually([&] {
    const std::string box = app.eval("const box = " + characters_box(3, 4) + "; return [box.left, box.top, box.right];");
    const bool still = box == last_box && box != "[0,0,0]";
    last_box = box;
    return still;
  }));
  screenshot("wordview-continuous");
  const auto from = app.eval_value("const box = " + characters_box(3, 1) + "; return [Math.round(box.left + 2), Math.round(box.y + box.height / 2)];");
  const auto to = app.eval_value("const box = " + characters_box(6, 1) + "; return [Math.round(box.right - 2), Math.round(box.y + box.height / 2)];");
  const int y = static_cast<int>(from.items()[1].number());
  const int x_from = static_cast<int>(from.items()[0].number());
  const int x_to = static_cast<int>(to.items()[0].number());
  pointer_at(app, {x_from, y},
          "mousedown 1 mousemove_relative --sync 10 0 sleep 0.2 mousemove --sync --window " + app.window_id() + " " +
              std::to_string(x_to) + " " + std::to_string(y) + " sleep 0.2 mouseup 1");
  EXPECT_EQ(app.eval("return getSelection().toString();"), "\"行 粗体\"");

  // The typesetting panel's size "+" sets a band over exactly that source range.
  const std::string text = penwick::testing::read_bytes(book);
  const std::string source_range = std::to_string(text::utf16_units(text.substr(0, text.find("行 **粗体字**")))) + "-" +
                                   std::to_string(text::utf16_units(text.substr(0, text.find("字** XZqxmarker")))) + ":20";
  click_on(app, "[aria-controls=type-inspector]");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.type-scope span')?.textContent === '已选文字 · 段落排版'"));
  app.eval("document.querySelector('#type-inspector [aria-label=\"增大字号\"]').scrollIntoView({block: 'center'}); return null;");
  click_on(app, "#type-inspector [aria-label=\"增大字号\"]");
  EXPECT_TRUE(eventually([&] { return stored_size_bands(profile.library(), "长篇.md") == source_range; }, 30s))
      << stored_size_bands(profile.library(), "长篇.md") << " instead of " << source_range;

  // The editor took that range: typing over it replaces the source from "行" to "体", markers included.
  ASSERT_NO_FATAL_FAILURE(choose_mode(app, "edit"));
  EXPECT_TRUE(app.page_eventually("document.activeElement?.classList.contains('cm-content')"));
  static_cast<void>(run_command("xdotool type --delay 20 'Y'"));
  EXPECT_TRUE(eventually([&] { return file_contains(book, "第66Y字** XZqxmarker"); }, 30s)) << marked_line(book);

  // In a long manuscript's preview, a size step, then a click into the page field and a page number at
  // once: the number stays in the field while the sheets are laid out anew, and Return goes to that page.
  click_on(app, "[data-tree-rel=\"巨著.md\"]");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('# 巨著')", 30s));
  ASSERT_NO_FATAL_FAILURE(choose_mode(app, "word"));
  ASSERT_NO_FATAL_FAILURE(wait_ready(app));
  const std::string field = "document.querySelector('[aria-label=\"跳转到页\"]')";
  for (const auto& [step, page] : {std::pair{"增大字号", "5"}, {"减小字号", "6"}, {"增大字号", "7"}, {"减小字号", "8"}, {"增大字号", "9"}}) {
    SCOPED_TRACE(std::string(step) + " and page " + page);
    const Point on_step = point_in(app, "#type-inspector [aria-label=\"" + std::string(step) + "\"]");
    const Point on_field = point_in(app, "[aria-label=\"跳转到页\"]");
    in_window(app, pointer_command(app, on_step, "click 1 ") + pointer_command(app, on_field, "click 1 key End BackSpace BackSpace type ") + page);
    EXPECT_TRUE(app.page_eventually(field + ".value === '" + page + "'"));
    ASSERT_NO_FATAL_FAILURE(wait_ready(app));
    EXPECT_EQ(app.eval("return " + field + ".value;"), "\"" + std::string(page) + "\"");
    press_keys(app, "Return");
    EXPECT_TRUE(app.page_eventually("document.activeElement !== " + field + " && " + field + ".value === '" + page +
                                    "' && document.querySelector('.paper-frame[data-page=\"" + page + "\"]') !== null"));
  }
}

}  // namespace
}  // namespace penwick::e2e::word_window
