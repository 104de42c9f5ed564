// Keys typed while the page switches, beside eight busy loops that share two
// cores with the window: typed after a click that opens a manuscript, while
// it opens, they go in order where it opens, at the caret it kept; typed
// while a large import runs, into the manuscript they were typed in; and two
// exit requests right after them wait until they are saved.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "busy_machine.hpp"
#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

const std::string first_text = "甲稿\n第一段。\n";
const std::string first_row = "[data-tree-rel=\"甲.md\"]";
const std::string second_row = "[data-tree-rel=\"乙.md\"]";

// Each case: the two manuscripts, the input method (none, or an engine on its
// own bus), the window on two cores beside eight busy loops.
class KeysAfterAClick : public ::testing::TestWithParam<std::optional<Engine>> {
 protected:
  TwoManuscripts library;
  std::unique_ptr<InputEngine> engine =
      GetParam() ? std::make_unique<InputEngine>(*GetParam(), library.home.path() / "input-method") : nullptr;
  BusyLoops loops{8, BusyLoops::Cores::two_shared};
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};

  KeysAfterAClick() { loops.leave_cores(); }

  // What the keys of a Pinyin word give: the word through an engine, the letters without one.
  [[nodiscard]] std::string as_typed(const std::string& word, const std::string& letters) const {
    return engine ? word : letters;
  }
};

// Rounds of: 乙 opened, typed into at its end; then a click on 甲 and, a
// moment later while 甲 still opens, a word without Ctrl+End: it goes where
// 甲's caret was. Last, the same on 乙 with two exit requests (signals)
// right behind the word.
TEST_P(KeysAfterAClick, GoWhereTheManuscriptOpensAndAQuitWaitsForThem) {
  penwick::testing::write_bytes(library.first, first_text);
  library.open_first(app);
  in_window(app, "type --delay 30 'nihao '");
  std::string first = first_text + as_typed("你好", "nihao ");
  ASSERT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 90s)) << read_bytes(library.first);
  std::string second = "乙稿\n";
  for (const auto pause : {300ms, 800ms}) {
    const std::string number = std::to_string(pause.count());
    click_on(app, second_row);
    EXPECT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')", 60s)) << number;
    press_keys(app, "ctrl+End");
    in_window(app, "type --delay 30 'women '");
    second += as_typed("我们", "women ");
    EXPECT_TRUE(eventually([&] { return read_bytes(library.second) == second; }, 60s))
        << number << ": " << read_bytes(library.second);
    static_cast<void>(run_command("xdotool " + click_at(app, first_row) + " sleep " + seconds_text(pause) +
                                  " type --delay 30 'shijie " + number + "'"));
    first += as_typed("世界", "shijie ") + number;
    EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 60s))
        << number << ": " << read_bytes(library.first);
  }
  static_cast<void>(run_command("xdotool " + click_at(app, second_row) + " sleep 0.3 type --delay 30 'nihao '"));
  app.send_signal(SIGTERM);
  app.send_signal(SIGTERM);
  second += as_typed("你好", "nihao ");
  EXPECT_EQ(app.wait_exit(120s), 0);
  EXPECT_EQ(read_bytes(library.second), second);
  EXPECT_EQ(read_bytes(library.first), first);
}

INSTANTIATE_TEST_SUITE_P(Loaded, KeysAfterAClick,
                         ::testing::Values(std::nullopt, std::optional{Engine::ibus_libpinyin},
                                           std::optional{Engine::fcitx5_pinyin}),
                         [](const auto& info) {
                           return info.param ? std::string(engine_name(*info.param)) : std::string("no_input_method");
                         });

// A Word file of 300 chapters of 200 paragraphs (about 7 MB once read) at
// `path`, written by the program's own export from a library of its own.
void write_large_word_file(const fs::path& path) {
  const penwick::testing::TempFolder scratch;
  const std::string call = command_program().string() + " --app-folder '" + (scratch.path() / "app").string() +
                           "' --documents '" + (scratch.path() / "documents").string() + "' ";
  ASSERT_EQ(run_command(call + "mutate '{\"op\":{\"kind\":\"welcome\",\"en\":false}}' >/dev/null && echo made"), "made");
  std::string book;
  for (int chapter = 1; chapter <= 300; ++chapter) {
    book += "# 第" + std::to_string(chapter) + "章 山雨\n\n";
    for (int paragraph = 1; paragraph <= 200; ++paragraph) {
      book += "山路上的雾一点一点散开，他们走了很久，终于看见了村口的那棵老树。" + std::to_string(paragraph) + "\n\n";
    }
  }
  penwick::testing::write_bytes(scratch.path() / "documents" / "Penwick" / "文稿箱" / "长篇.md", book);
  ASSERT_EQ(run_command(call + "--choose '" + path.string() +
                        "' export_text '{\"at\":{\"root\":\"managed\",\"rel\":\"长篇.md\"},\"format\":\"doc\",\"en\":false}'"),
            "true");
}

// Typed while the large file is imported, the keys go into 甲, where they
// were typed, never into what the import opens; then once more, with two
// quit requests right behind the keys.
TEST(KeysDuringAnImport, GoIntoTheManuscriptTypedInAndAQuitWaitsForThem) {
  TwoManuscripts library;
  penwick::testing::write_bytes(library.first, first_text);
  write_large_word_file(library.home.path() / "long-book.docx");
  BusyLoops loops{8, BusyLoops::Cores::two_shared};
  AppRun app(library.profile);
  loops.leave_cores();
  std::string first = first_text;
  for (const std::string typed : {"I-during", "Q-during"}) {
    library.open_first(app);
    app.eval("window.__penwickEmit('writer-menu', 'import-doc'); return null;");
    answer_dialog("导入文稿", "long-book.docx");
    first += typed;
    if (typed == "I-during") {
      in_window(app, "type --delay 30 '" + typed + "'");
      EXPECT_TRUE(app.page_eventually(shown + ".includes('第1章 山雨')", 120s));
      EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 60s)) << read_bytes(library.first);
    } else {
      type_then(app, typed, "key --clearmodifiers ctrl+q ctrl+q");
    }
  }
  EXPECT_EQ(app.wait_exit(180s), 0);
  EXPECT_EQ(read_bytes(library.first), first);
  for (const char* imported : {"long-book.md", "long-book 2.md"}) {
    EXPECT_TRUE(read_bytes(library.profile.library() / imported).starts_with("# 第1章 山雨\n")) << imported;
  }
}

}  // namespace
}  // namespace penwick::e2e
