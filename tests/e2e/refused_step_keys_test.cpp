// Keys typed in the same breath as a library step, in the real window.
// A step that cannot go on, because another program changed the open
// manuscript or made it read-only: a rename of another manuscript, which
// would open it, with keys typed right after the Return, and a trash of the
// open one with digits typed while Confirm is pressed and letters after. Every
// key stays in the manuscript typed in, in order, with the focus, and the
// banner's offer of a copy saves them, with what is typed as the copy is
// written at the caret it carries. And a rename of another manuscript,
// with a click back into the text and a word in the same breath as the
// Return, without an input method and through both Pinyin engines: the word
// goes in whole where the click was made, the writer stays there, and what
// is typed once the rename is done goes on there too.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;
using penwick::testing::write_bytes;

const std::string editor_has_focus = "document.activeElement?.classList.contains('cm-content') === true";

// What another program did to the open manuscript, and the sentence the banner then shows.
struct Refusal {
  std::string name;
  bool read_only;  // chmod 444; otherwise the text was rewritten
  std::string banner;
};

const Refusal file_changed_on_disk{"changed on disk", false, "磁盘上的原稿已发生变化。当前修改仍保留在编辑区。"};
const Refusal file_made_read_only{"read-only", true, "当前文稿为只读，可将修改另存为副本。"};

// The step asked for, and the keys typed in its breath.
enum class AskedStep { rename_another, trash_the_open_one };

struct RefusedStep {
  std::string manuscript;  // its file name without ".md"; its text is the name and 稿
  Refusal refusal;
  AskedStep step;
};

// For each case, the manuscript opened with the caret at its end, `a` typed
// and saved, the file changed or made read-only by another program, and
// the step with keys in its breath.
TEST(StepThatCannotGoOn, KeepsEveryKeyInTheManuscriptTypedIn) {
  TwoManuscripts library;
  const std::vector<RefusedStep> cases{{"甲", file_changed_on_disk, AskedStep::rename_another},
                                {"丙", file_made_read_only, AskedStep::rename_another},
                                {"丁", file_changed_on_disk, AskedStep::trash_the_open_one},
                                {"戊", file_made_read_only, AskedStep::trash_the_open_one}};
  for (const RefusedStep& c : cases) write_bytes(library.profile.library() / (c.manuscript + ".md"), c.manuscript + "稿\n");
  AppRun app{library.profile};
  ASSERT_TRUE(app.page_eventually("document.querySelector('" + row_named("乙.md") + "') !== null", 60s));
  // 乙's name as the renames leave it: 乙1, then 乙11.
  std::string second = "乙";

  for (const RefusedStep& c : cases) {
    SCOPED_TRACE(c.manuscript + ", " + c.refusal.name);
    const fs::path file = library.profile.library() / (c.manuscript + ".md");
    const std::string head = c.manuscript + "稿";
    click_on(app, row_named(c.manuscript + ".md"));
    ASSERT_TRUE(app.page_eventually(shown + " === " + js_literal(head), 30s));
    press_keys(app, "ctrl+End");
    in_window(app, "type a");
    ASSERT_TRUE(eventually([&] { return read_bytes(file) == head + "\na"; }, 30s)) << read_bytes(file);
    if (c.refusal.read_only) {
      fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    } else {
      write_bytes(file, head + "\n外部修改\n");
    }

    std::string typed;
    if (c.step == AskedStep::rename_another) {
      typed = "XYZ123";
      choose_from_row_menu(app, row_named(second + ".md"), "重命名");
      ASSERT_TRUE(app.page_eventually("document.activeElement?.classList.contains('name-field')"));
      in_window(app, "key End Left Left Left type 1");
      static_cast<void>(run_command("xdotool key Return type --delay 20 '" + typed + "'"));
      second += "1";
    } else {
      typed = "12xyz789";
      choose_from_row_menu(app, row_named(c.manuscript + ".md"), "移入废纸篓");
      ASSERT_TRUE(app.page_eventually("document.querySelector('dialog.sheet[open] .primary') === document.activeElement"));
      static_cast<void>(run_command("xdotool " + pointer_command(app, point_in(app, "dialog.sheet[open] .primary"), "mousedown 1") +
                                    " && xdotool type --delay 30 12 && xdotool mouseup 1 type --delay 30 xyz789"));
    }
    const std::string kept = head + "a" + typed;
    EXPECT_TRUE(app.page_eventually("document.querySelector('.error-banner p')?.textContent === " + js_literal(c.refusal.banner), 30s));
    EXPECT_TRUE(app.page_eventually(shown + " === " + js_literal(kept) + " && " + editor_has_focus, 30s))
        << "shown: " << app.eval("return " + shown + ";") << "\nfocus on: " << app.eval("return document.activeElement?.className;");
    // The trash did not happen; the rename did, the manuscript typed in staying open.
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(library.profile.library() / (second + ".md")));

    // The focus is back in the text: what is typed next follows at the caret,
    // and the banner's copy holds it all.
    in_window(app, "type --delay 20 ok");
    EXPECT_TRUE(app.page_eventually(shown + " === " + js_literal(kept + "ok"), 30s)) << app.eval("return " + shown + ";");
    ASSERT_TRUE(app.page_eventually("[...document.querySelectorAll('.error-banner button')].some((b) => b.textContent === '另存副本')"));
    app.eval("[...document.querySelectorAll('.error-banner button')].find((b) => b.textContent === '另存副本').dataset.chosen = 'yes';"
             "return null;");
    // Typed as the copy is written: it goes on at the caret the copy carries.
    static_cast<void>(run_command("xdotool " + click_at(app, ".error-banner [data-chosen=yes]") + " type --delay 20 cd"));
    const fs::path copy = library.profile.library() / (c.manuscript + "-副本.md");
    EXPECT_TRUE(eventually([&] { return fs::exists(copy) && read_bytes(copy) == head + "\na" + typed + "okcd"; }, 30s))
        << (fs::exists(copy) ? read_bytes(copy) : "no copy");
  }
}

class ClickBackDuringARename : public ::testing::TestWithParam<std::optional<Engine>> {
 protected:
  TwoManuscripts library;
  std::unique_ptr<InputEngine> engine =
      GetParam() ? std::make_unique<InputEngine>(*GetParam(), library.home.path() / "input-method") : nullptr;

  // The keys of a word and what they give: a Pinyin word through an engine, letters without one.
  struct Word {
    std::string keys;
    std::string typed;
  };
  [[nodiscard]] Word word(const std::string& keys, const std::string& through_an_engine, const std::string& letters) const {
    return engine ? Word{keys, through_an_engine} : Word{letters, letters};
  }
};

// The welcome letter left at its end, then 甲 open at its end; the letter
// renamed from its row's menu, and in one call the Return, a click at the
// end of 甲's first line and a word (letters at 100 ms a key: the rename is
// done while they are typed); then, once the renamed letter is in the tree,
// a second word.
TEST_P(ClickBackDuringARename, KeepsTheWriterWhereTheClickWas) {
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};
  const fs::path letter = library.profile.library() / welcome_letter;
  const std::string letter_row = row_named(welcome_letter.string());
  ASSERT_TRUE(app.page_eventually("document.querySelector('" + letter_row + "') !== null", 60s));
  const std::string letter_text = read_bytes(letter);
  click_on(app, letter_row);
  ASSERT_TRUE(app.page_eventually(shown + ".startsWith('# 写给用户的一封信')", 30s));
  press_keys(app, "ctrl+End");
  const std::string caret_key = "penwick11.caret.[\"managed\"," + js_literal(welcome_letter.string()) + "]";
  ASSERT_TRUE(app.page_eventually("localStorage.getItem(" + js_literal(caret_key) + ") === String(" + js_literal(letter_text) + ".length)", 30s));
  library.open_first(app);

  choose_from_row_menu(app, letter_row, "重命名");
  ASSERT_TRUE(app.page_eventually("document.activeElement?.classList.contains('name-field')"));
  in_window(app, "key End Left Left Left type 7");
  const fs::path renamed = library.profile.library() / "写给用户的一封信7.md";
  const Word first = word("taiyang ", "太阳", "abc");
  const std::string delay = engine ? "30" : "100";
  static_cast<void>(run_command("xdotool key Return " + pointer_command(app, point_in(app, ".cm-line"), "click 1") +
                                " type --delay " + delay + " '" + first.keys + "'"));
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿" + first.typed + "\n"; }, 30s)) << read_bytes(library.first);
  ASSERT_TRUE(app.page_eventually("document.querySelector(" + js_literal(row_named(renamed.filename().string())) + ") !== null", 30s));

  // The rename done, the writer is still in 甲, which takes the keys.
  const Word second = word("women ", "我们", "def");
  in_window(app, "type --delay 30 '" + second.keys + "'");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿" + first.typed + second.typed + "\n"; }, 30s))
      << read_bytes(library.first);
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('甲稿') && " + editor_has_focus));
  EXPECT_EQ(read_bytes(renamed), letter_text);
}

INSTANTIATE_TEST_SUITE_P(Real, ClickBackDuringARename,
                         ::testing::Values(std::nullopt, std::optional{Engine::ibus_libpinyin},
                                           std::optional{Engine::fcitx5_pinyin}),
                         [](const auto& info) { return input_method_name(info.param); });

}  // namespace
}  // namespace penwick::e2e
