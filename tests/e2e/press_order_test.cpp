// A press made while a library step runs is the writer's latest word: the
// keys typed after it go to what it put the focus on, and no step waits in a
// circle. In one window, without an input method and through both Pinyin
// engines: a rename of another manuscript with a click back into the one
// open and a word in the same breath, and at once a right-click on that
// one's row and its rename form typed into; a rename of another that opens
// it, with a click into its text as soon as it shows and a word; a Word
// file dropped on the library with a click on another manuscript while it
// is read and, a moment later, a click back into the open one and a word;
// then Ctrl+Q.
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

const std::string form_has_focus = "document.activeElement?.classList.contains('name-field') === true";

class PressesWhileAStepRuns : public ::testing::TestWithParam<std::optional<Engine>> {
 protected:
  TwoManuscripts library;
  fs::path word_file = library.home.path() / "long-book.docx";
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
  // row, and a moment later a click back into 甲8 and a word: it goes into
  // 甲8, the import and 乙79 open after it, and Ctrl+Q ends the program.
  open("甲8.md", "甲稿");
  const Word while_read = word("yueliang ", "月亮", "abcdef");
  ASSERT_TRUE(drop_files_from_another_program(app, {word_file}, point_in(app, ".tree-row.root-row")));
  static_cast<void>(run_command("xdotool " + click_at(app, row_named("乙79.md")) + " sleep 0.4 " + click_at_first_line_end() +
                                " type --delay 30 '" + while_read.keys + "'"));
  const std::string first_text = "甲稿" + back.typed + while_read.typed + "\n1";
  EXPECT_TRUE(eventually([&] { return read_bytes(first_renamed) == first_text; }, 90s)) << read_bytes(first_renamed);
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')", 90s)) << app.eval("return " + shown + ".slice(0, 40);");
  EXPECT_TRUE(fs::exists(library.profile.library() / "long-book.md"));
  press_keys(app, "ctrl+q");
  EXPECT_EQ(app.wait_exit(60s), std::optional{0});
  EXPECT_EQ(read_bytes(first_renamed), first_text);
  EXPECT_EQ(read_bytes(second_renamed), "乙稿" + into_opened.typed + "\n");
}

INSTANTIATE_TEST_SUITE_P(Real, PressesWhileAStepRuns,
                         ::testing::Values(std::nullopt, std::optional{Engine::ibus_libpinyin},
                                           std::optional{Engine::fcitx5_pinyin}),
                         [](const auto& info) { return input_method_name(info.param); });

}  // namespace
}  // namespace penwick::e2e
