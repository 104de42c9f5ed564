// A press made while a library step runs is the writer's latest word: the
// keys typed after it go to what it put the focus on, what it asks for
// opens and nothing else does, and no step waits in a circle. Without an
// input method and through both Pinyin engines, in two windows. The first:
// a rename of another manuscript with a click back into the one open and a
// word in the same breath, and at once a right-click on that one's row and
// its rename form typed into; a rename of another that opens it, with a
// click into its text as soon as it shows and a word; a Word file dropped
// on the library with a click on another manuscript while it is read and,
// a moment later, a click back into the open one and words typed on for
// seconds, which keep the writer there; then Ctrl+Q. The second: a drag of
// another manuscript's row with words typed at once; a rename of another
// with a click back into the open one in the same breath; the list's
// filter field clicked and typed into as soon as a slow import's chooser
// closes; a small import's chooser answered with words typed in the same
// breath.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"
#include "word_file.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;
using penwick::testing::write_bytes;

const std::string form_has_focus = "document.activeElement?.classList.contains('name-field') === true";

class PressesWhileAStepRuns : public ::testing::TestWithParam<std::optional<Engine>> {
 protected:
  TwoManuscripts library;
  fs::path word_file = library.home.path() / "long-book.docx";
  fs::path third = library.profile.library() / "辛.md";
  fs::path small_file = library.home.path() / "changhe.md";
  bool written = write_more();
  std::unique_ptr<InputEngine> engine =
      GetParam() ? std::make_unique<InputEngine>(*GetParam(), library.home.path() / "input-method") : nullptr;
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};

  // The keys of a word and what they give: a Pinyin word through an engine, letters without one.
  struct Word {
    std::string keys;
    std::string typed;
  };
  [[nodiscard]] Word word(const std::string& keys, const std::string& through_an_engine, const std::string& letters) const {
    return engine ? Word{keys, through_an_engine} : Word{letters, letters};
  }
  // The same word `times` times over, typed on.
  [[nodiscard]] static Word again(const Word& once, int times) {
    Word typed;
    for (int time = 0; time < times; ++time) typed = {typed.keys + once.keys, typed.typed + once.typed};
    return typed;
  }

  bool write_more() {
    write_bytes(third, "辛稿\n");
    write_bytes(small_file, "# 长河\n\n长河落日圆。\n");
    return true;
  }

  // Asks for an import from the menu and picks `file` in its chooser, whose window it answers.
  std::string choose_import(const std::string& format, const fs::path& file) {
    app.eval("window.__penwickEmit('writer-menu', 'import-" + format + "'); return null;");
    return fill_dialog("导入文稿", file.string());
  }

  // A small file's chooser answered by a click on Open with letters typed in
  // the same breath, twice, the first import typed into and removed by
  // another program between: what the page took before the import showed
  // goes in at 甲's end, the rest at the import's start, also where the
  // first import of its name was left, and none into its heading. (What is
  // typed while the chooser still shows is the chooser's.)
  void import_as_the_chooser_closes() {
    const std::string imported_text = "# 长河\n\n长河落日圆。\n";
    const fs::path imported = library.profile.library() / "changhe.md";
    for (int round = 0; round < 2; ++round) {
      open("甲.md", "甲稿");
      press_keys(app, "ctrl+End");
      const std::string first_before = read_bytes(library.first);
      const std::string at_once = "abcdef";
      static_cast<void>(run_command("xdotool " + click_dialog_button(choose_import("md", small_file)) + " type " + at_once));
      std::string head;
      std::string tail;
      const bool handed_over = eventually(
          [&] {
            const std::string first = read_bytes(library.first);
            if (!fs::exists(imported) || !first.starts_with(first_before) || !read_bytes(imported).ends_with(imported_text)) return false;
            head = first.substr(first_before.size());
            tail = read_bytes(imported).substr(0, read_bytes(imported).size() - imported_text.size());
            return at_once.ends_with(head + tail);
          },
          60s);
      EXPECT_TRUE(handed_over) << manuscripts() << (fs::exists(imported) ? read_bytes(imported) : "no import");
      ASSERT_TRUE(app.page_eventually(shown + ".includes('长河落日圆')", 30s));
      in_window(app, "key ctrl+Home type --delay 30 xyz");
      EXPECT_TRUE(eventually([&] { return read_bytes(imported) == "xyz" + tail + imported_text; }, 30s)) << read_bytes(imported);
      fs::remove(imported);
    }
  }

  // The command line that clicks the chooser's Open and runs the xdotool actions `then` once it has closed.
  static std::string once_closed(const std::string& chooser, const std::string& then) {
    return "xdotool " + click_dialog_button(chooser) + " && for wait in $(seq 400); do xdotool search --onlyvisible --name "
           "'^导入文稿$' >/dev/null || break; done; xdotool " + then;
  }

  // The xdotool actions of a click past the end of the open manuscript's first line.
  std::string click_at_first_line_end() {
    const json::Value at = app.eval_value("const line = document.querySelector('.cm-line').getBoundingClientRect();"
                                          "return [line.right - 4, line.bottom - 4];");
    return pointer_command(app, {static_cast<int>(at.items()[0].number()), static_cast<int>(at.items()[1].number())}, "click 1");
  }

  // Opens `rel` by a click on its row and waits until its text, which begins with `head`, shows.
  void open(const std::string& rel, const std::string& head) {
    ASSERT_TRUE(app.page_eventually("document.querySelector(" + js_literal(row_named(rel)) + ") !== null", 60s));
    click_on(app, row_named(rel));
    ASSERT_TRUE(app.page_eventually(shown + ".startsWith(" + js_literal(head) + ")", 60s));
  }

  // The manuscripts of the library, for a failure's message.
  [[nodiscard]] std::string manuscripts() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(library.profile.library())) {
      if (entry.is_regular_file()) names += entry.path().filename().string() + ": " + read_bytes(entry.path()).substr(0, 60) + "\n";
    }
    return names;
  }

  // Renames `rel` from its row's menu, its name given a `digit` before ".md", and presses Return in the same breath as the xdotool actions `then`.
  void rename(const std::string& rel, const std::string& digit, const std::string& then) {
    choose_from_row_menu(app, row_named(rel), "重命名");
    ASSERT_TRUE(app.page_eventually(form_has_focus));
    in_window(app, "key End Left Left Left type " + digit);
    static_cast<void>(run_command("xdotool key Return " + then));
  }
};

TEST_P(PressesWhileAStepRuns, SendTheKeysWhereThePressPutTheFocus) {
  // Long enough to be read for a good second on a fast machine at rest.
  write_large_word_file(word_file, 400);
  const fs::path first = library.first;
  const fs::path second = library.profile.library() / "乙7.md";
  const fs::path first_renamed = library.profile.library() / "甲8.md";
  const fs::path second_renamed = library.profile.library() / "乙79.md";

  // A rename of 乙, a click back into 甲 and a word; at once 甲's own rename
  // from a right-click on its row, typed into its form.
  library.open_first(app);
  in_window(app, "type 1");
  ASSERT_TRUE(eventually([&] { return read_bytes(first) == "甲稿\n1"; }, 60s)) << read_bytes(first);
  const Word back = word("women ", "我们", "w1");
  rename("乙.md", "7", click_at_first_line_end() + " type --delay 30 '" + back.keys + "'");
  // At once, as soon as the form has closed and the row shows the new name: the rows stand still.
  ASSERT_TRUE(app.page_eventually("document.querySelector('.inline-name') === null && document.querySelector(" +
                                  js_literal(row_named("乙7.md")) + ") !== null", 30s));
  choose_from_row_menu(app, row_named("甲.md"), "重命名");
  ASSERT_TRUE(app.page_eventually(form_has_focus, 30s)) << app.eval("return document.activeElement?.outerHTML.slice(0, 120);");
  ASSERT_EQ(app.eval("return document.querySelector('.name-field').value;"), "\"甲.md\"");
  in_window(app, "key End Left Left Left 8 Return");
  EXPECT_TRUE(eventually([&] { return fs::exists(first_renamed) && read_bytes(first_renamed) == "甲稿" + back.typed + "\n1"; }, 60s))
      << manuscripts();
  EXPECT_TRUE(eventually([&] { return fs::exists(second) && read_bytes(second) == "乙稿\n"; }, 30s));

  // With 甲8 open, a rename of 乙7, which opens it: a click into its text as
  // soon as it shows, and a word, which goes in there.
  open("甲8.md", "甲稿");
  const Word into_opened = word("shanchuan ", "山川", "xyz");
  rename("乙7.md", "9", "");
  ASSERT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')", 60s));
  static_cast<void>(run_command("xdotool " + click_at_first_line_end() + " type --delay 30 '" + into_opened.keys + "'"));
  EXPECT_TRUE(eventually([&] { return fs::exists(second_renamed) && read_bytes(second_renamed) == "乙稿" + into_opened.typed + "\n"; }, 60s))
      << manuscripts();
  EXPECT_EQ(read_bytes(first_renamed), "甲稿" + back.typed + "\n1");

  // A Word file dropped on the library; while it is read, a click on 乙79's
  // row, and a moment later a click back into 甲8 and words typed on for
  // seconds: the writer stays in 甲8 with every word, the import comes into
  // the tree and neither it nor 乙79 opens; a word typed once the import is
  // in goes into 甲8 too, and Ctrl+Q ends the program.
  open("甲8.md", "甲稿");
  const Word while_read = again(word("yueliang ", "月亮", "abcdefghij"), 5);
  const Word after_it = word("women ", "我们", "xyz");
  ASSERT_TRUE(drop_files_from_another_program(app, {word_file}, point_in(app, ".tree-row.root-row")));
  static_cast<void>(run_command("xdotool " + click_at(app, row_named("乙79.md")) + " sleep 0.3 " + click_at_first_line_end() +
                                " type --delay 90 '" + while_read.keys + "'"));
  ASSERT_TRUE(app.page_eventually("document.querySelector(" + js_literal(row_named("long-book.md")) + ") !== null", 90s));
  in_window(app, "type --delay 30 '" + after_it.keys + "'");
  const std::string first_text = "甲稿" + back.typed + while_read.typed + after_it.typed + "\n1";
  EXPECT_TRUE(eventually([&] { return read_bytes(first_renamed) == first_text; }, 90s)) << read_bytes(first_renamed);
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('甲稿')")) << app.eval("return " + shown + ".slice(0, 40);");
  press_keys(app, "ctrl+q");
  EXPECT_EQ(app.wait_exit(60s), std::optional{0});
  EXPECT_EQ(read_bytes(first_renamed), first_text);
  EXPECT_EQ(read_bytes(second_renamed), "乙稿" + into_opened.typed + "\n");
}

TEST_P(PressesWhileAStepRuns, OpenWhatTheLatestPressAsksFor) {
  // Long enough to be read for a good second on a fast machine at rest.
  write_large_word_file(word_file, 400);
  const fs::path third_renamed = library.profile.library() / "辛7.md";

  // 辛's row dragged above 乙's and words typed at once: every one goes into
  // 辛 once it shows, at its start, where it was never left; none into 甲.
  library.open_first(app);
  const Word dragged = word("nihao women ", "你好我们", "abcdefghijklmno");
  static_cast<void>(run_command("xdotool " + drag_command(app, row_named("辛.md"), row_named("乙.md"), 0.2) + " type --delay 80 '" +
                                dragged.keys + "'"));
  EXPECT_TRUE(eventually([&] { return read_bytes(third) == dragged.typed + "辛稿\n"; }, 60s)) << manuscripts();
  EXPECT_EQ(read_bytes(library.first), "甲稿\n");

  // 辛 renamed with Return, a click back at the end of 甲's first line and
  // words in the same breath: all in 甲, and 辛7 does not open.
  open("甲.md", "甲稿");
  const Word back = again(word("shanchuan ", "山川", "k00k01k02"), 3);
  rename("辛.md", "7", click_at_first_line_end() + " type --delay 90 '" + back.keys + "'");
  ASSERT_TRUE(app.page_eventually("document.querySelector(" + js_literal(row_named("辛7.md")) + ") !== null", 60s));
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿" + back.typed + "\n"; }, 60s)) << manuscripts();
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('甲稿')")) << app.eval("return " + shown + ".slice(0, 40);");
  EXPECT_EQ(read_bytes(third_renamed), dragged.typed + "辛稿\n");

  // The list's filter field clicked as soon as a slow import's chooser has
  // closed (through an engine, whose keys the chooser's path would take, as
  // soon as the Word file is dropped), and typed into while the file is
  // read: it keeps every letter and the focus; the import opens behind it,
  // and 甲 takes none of them.
  click_on(app, ".segments button:nth-child(1)");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.manuscript-list .filter input') !== null"));
  const std::string filter = "document.querySelector('.manuscript-list .filter input')";
  const Word searched = again(word("shanchuan ", "山川", "abcdefghij"), 2);
  const std::string into_filter = click_at(app, ".manuscript-list .filter input") + " type --delay 100 '" + searched.keys + "'";
  if (engine) {
    ASSERT_TRUE(drop_files_from_another_program(app, {word_file}, point_in(app, ".tree-row.root-row")));
    static_cast<void>(run_command("xdotool " + into_filter));
  } else {
    static_cast<void>(run_command(once_closed(choose_import("doc", word_file), into_filter)));
  }
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('# 第1章 山雨')", 90s)) << app.eval("return " + shown + ".slice(0, 40);");
  EXPECT_TRUE(app.page_eventually(filter + ".value === " + js_literal(searched.typed) + " && document.activeElement === " + filter, 30s))
      << app.eval("return [" + filter + ".value, document.activeElement?.outerHTML.slice(0, 80)];");
  EXPECT_EQ(read_bytes(library.first), "甲稿" + back.typed + "\n");

  // Through an engine the chooser's path would be typed through it: without one only.
  if (!engine) import_as_the_chooser_closes();
  press_keys(app, "ctrl+q");
  EXPECT_EQ(app.wait_exit(60s), std::optional{0});
}

INSTANTIATE_TEST_SUITE_P(Real, PressesWhileAStepRuns,
                         ::testing::Values(std::nullopt, std::optional{Engine::ibus_libpinyin},
                                           std::optional{Engine::fcitx5_pinyin}),
                         [](const auto& info) { return input_method_name(info.param); });

}  // namespace
}  // namespace penwick::e2e
