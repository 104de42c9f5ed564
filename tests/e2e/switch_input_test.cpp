// Keys typed while the page switches, beside eight busy loops that share two
// cores with the window: typed at once after a click that opens a
// manuscript, in the same breath as the click, they go in order where it
// opens, at the caret it kept, Ctrl+End and all; so do those typed with a
// drag of another manuscript's row; typed while a large import runs, into
// the manuscript they were typed in; and two exit requests right after them,
// with a composition still open, wait until they are saved.
#include <gtest/gtest.h>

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
#include "word_file.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

const std::string first_text = "甲稿\n第一段。\n";
const std::string first_row = "[data-tree-rel=\"甲.md\"]";
const std::string second_row = "[data-tree-rel=\"乙.md\"]";
const std::string large_row = "[data-tree-rel=\"丙.md\"]";

// Gives 甲 its text and adds the folder 卷一 and `large`, a manuscript of
// 2,000,000 characters; the text of `large`.
std::string add_to_library(const TwoManuscripts& library, const fs::path& large) {
  penwick::testing::write_bytes(library.first, first_text);
  fs::create_directories(library.profile.library() / "卷一");
  std::string text;
  while (text.size() < 6'000'000) text += "山路上的雾一点一点散开。\n";
  penwick::testing::write_bytes(large, text);
  return text;
}

// Each case: the two manuscripts, a folder, a large manuscript, the input
// method (none, or an engine on its own bus), the window on two cores beside
// eight busy loops.
class KeysAfterAClick : public ::testing::TestWithParam<std::optional<Engine>> {
 protected:
  TwoManuscripts library;
  fs::path large = library.profile.library() / "丙.md";
  std::string large_text = add_to_library(library, large);
  std::unique_ptr<InputEngine> engine =
      GetParam() ? std::make_unique<InputEngine>(*GetParam(), library.home.path() / "input-method") : nullptr;
  BusyLoops loops{8, BusyLoops::Cores::two_shared};
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};

  KeysAfterAClick() { loops.leave_cores(); }

  // What the keys of a Pinyin word give: the word through an engine, the letters without one.
  [[nodiscard]] std::string as_typed(const std::string& word, const std::string& letters) const {
    return engine ? word : letters;
  }

  // What the keys of a Pinyin word left in composition give when the window
  // ends it, as in a plain GTK text view: ibus-libpinyin commits the word,
  // fcitx5 the syllables; the letters without an engine.
  [[nodiscard]] std::string as_ended(const std::string& word, const std::string& syllables,
                                     const std::string& letters) const {
    if (!engine) return letters;
    return *GetParam() == Engine::ibus_libpinyin ? word : syllables;
  }
};

// Rounds of: 乙 opened and typed into at its end, Ctrl+End pressed in the
// same breath as the click; then a click on 甲 and, at once or a moment
// later while 甲 still opens, a word without Ctrl+End: it goes where 甲's
// caret was. Then 乙 dragged into the folder and a number typed in the
// same breath, while the move runs: the press on its row asked for 乙, which
// the move opens, and the number goes in at its caret, none into 甲. Last,
// a click on the large manuscript, Ctrl+End and a word left in composition,
// with Ctrl+Q twice right behind.
TEST_P(KeysAfterAClick, GoWhereTheyWereTypedAndAQuitWaitsForThem) {
  library.open_first(app);
  in_window(app, "type --delay 30 'nihao '");
  std::string first = first_text + as_typed("你好", "nihao ");
  ASSERT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 90s)) << read_bytes(library.first);
  std::string second = "乙稿\n";
  for (const auto pause : {0ms, 300ms}) {
    const std::string number = std::to_string(pause.count());
    static_cast<void>(run_command("xdotool " + click_at(app, second_row) + " key ctrl+End type --delay 30 'women '"));
    second += as_typed("我们", "women ");
    EXPECT_TRUE(eventually([&] { return read_bytes(library.second) == second; }, 60s))
        << number << ": " << read_bytes(library.second);
    static_cast<void>(run_command("xdotool " + click_at(app, first_row) + " sleep " + seconds_text(pause) +
                                  " type --delay 30 'shijie " + number + "'"));
    first += as_typed("世界", "shijie ") + number;
    EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 60s))
        << number << ": " << read_bytes(library.first) << "\n乙: " << read_bytes(library.second);
  }

  static_cast<void>(run_command("xdotool " + drag_command(app, second_row, "[data-tree-rel=\"卷一\"]", 0.6) +
                                " type --delay 10 '2024'"));
  second += "2024";
  const fs::path moved = library.profile.library() / "卷一" / "乙.md";
  EXPECT_TRUE(eventually([&] { return fs::exists(moved) && read_bytes(moved) == second; }, 60s)) << (fs::exists(moved) ? read_bytes(moved) : "");
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')", 60s));
  EXPECT_EQ(read_bytes(library.first), first);

  static_cast<void>(run_command("xdotool " + click_at(app, large_row) +
                                " key ctrl+End type --delay 30 'nihao' && xdotool key --clearmodifiers ctrl+q sleep 0.05 "
                                "key --clearmodifiers ctrl+q"));
  EXPECT_EQ(app.wait_exit(180s), 0);
  const std::string large_now = read_bytes(large);
  EXPECT_TRUE(large_now == large_text + as_ended("你好", "ni hao", "nihao"))
      << "丙 begins: " << large_now.substr(0, 40) << "\n丙 ends: " << large_now.substr(large_now.size() - 40);
  EXPECT_EQ(read_bytes(library.first), first);
  EXPECT_EQ(read_bytes(moved), second);
}

INSTANTIATE_TEST_SUITE_P(Loaded, KeysAfterAClick,
                         ::testing::Values(std::nullopt, std::optional{Engine::ibus_libpinyin},
                                           std::optional{Engine::fcitx5_pinyin}),
                         [](const auto& info) { return input_method_name(info.param); });

// Typed while the large file is imported, the keys go into 甲, where they
// were typed, never into what the import opens; then once more, with two
// quit requests right behind the keys.
TEST(KeysDuringAnImport, GoIntoTheManuscriptTypedInAndAQuitWaitsForThem) {
  TwoManuscripts library;
  penwick::testing::write_bytes(library.first, first_text);
  write_large_word_file(library.home.path() / "long-book.docx", 300);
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
