// Chinese typed through the Pinyin engines writers use, in the real window:
// one table of cases, run through each engine.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;
using Clock = std::chrono::steady_clock;

// Each case: the two manuscripts, the engine on its own bus, the window using it.
class PinyinEngine : public ::testing::TestWithParam<Engine> {
 protected:
  TwoManuscripts library;
  InputEngine engine{GetParam(), library.home.path() / "input-method"};
  AppRun app{library.profile, {}, true, engine.environment()};

  // Opens the first manuscript and types 你好 at its end: whether it landed.
  // The first keys wait while the engine loads its dictionaries.
  [[nodiscard]] bool open_first_and_type_a_word() {
    library.open_first(app);
    in_window(app, "type --delay 30 'nihao '");
    return eventually([&] { return read_bytes(library.first) == "甲稿\n你好"; }, 90s);
  }
};

TEST_P(PinyinEngine, TypedPinyinLandsAsTheEngineCommitsIt) {
  EXPECT_TRUE(open_first_and_type_a_word()) << read_bytes(library.first);
}

// The new manuscripts of the library, by name.
std::vector<std::string> new_manuscripts(const TwoManuscripts& library) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(library.profile.library())) {
    if (entry.path().filename().string().starts_with("无标题文稿")) names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

// What each engine commits of an open composition when the focus moves, as in a plain GTK text view.
std::string committed_on_focus_move(Engine engine) {
  return engine == Engine::ibus_libpinyin ? "中国" : "zhong guo";
}

// Ctrl+N with a composition open: the composition ends in the manuscript it
// was typed in, one new manuscript opens and takes the typing, and the
// shortcut never runs again at a later click.
TEST_P(PinyinEngine, NewManuscriptWithACompositionOpenEndsItWhereItWasTyped) {
  library.open_first(app);
  in_window(app, "type --delay 30 'zhongguo'");
  ASSERT_TRUE(app.page_eventually(shown + " !== '甲稿'", 90s)) << app.eval(shown);
  press_keys(app, "ctrl+n");
  const std::vector<std::string> one_new{"无标题文稿.md"};
  EXPECT_TRUE(eventually([&] { return new_manuscripts(library) == one_new; }, 30s));
  const std::string first = "甲稿\n" + committed_on_focus_move(GetParam());
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 30s)) << read_bytes(library.first);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.held-input') === null", 30s));
  in_window(app, "type --delay 30 'women '");
  EXPECT_TRUE(eventually([&] { return file_contains(library.untitled, "我们"); }, 30s));
  click_on(app, ".sidebar-action.create");
  const std::vector<std::string> two_new{"无标题文稿 2.md", "无标题文稿.md"};
  EXPECT_TRUE(eventually([&] { return new_manuscripts(library).size() == 2; }, 30s));
  in_window(app, "type --delay 30 'nihao '");
  EXPECT_TRUE(eventually([&] { return file_contains(library.profile.library() / "无标题文稿 2.md", "你好"); }, 30s))
      << "the first new one: " << read_bytes(library.untitled) << "\nshown: " << app.eval("return " + shown + ";");
  EXPECT_EQ(new_manuscripts(library), two_new);
  EXPECT_EQ(read_bytes(library.first), first);
}

// Each Return the engine passes on makes one line break where it was typed;
// a Return that ends a composition only commits it. Digits pass the engine
// unchanged, letters compose.
TEST_P(PinyinEngine, EachReturnBreaksTheLineOnceWhereItWasTyped) {
  library.open_first(app);
  std::string expected = "甲稿\n";
  for (int line = 1; line <= 8; ++line) {
    const std::string word = std::to_string(line * 101);
    in_window(app, "type '" + word + "'");
    in_window(app, "key Return");
    expected += word + "\n";
  }
  for (const auto& [pinyin, word] : {std::pair{"women ", "我们"}, std::pair{"zhongguo ", "中国"}}) {
    in_window(app, std::string("type '") + pinyin + "'");
    in_window(app, "key Return");
    expected += std::string(word) + "\n";
  }
  in_window(app, "type 'abc'");
  in_window(app, "key Return");
  in_window(app, "type '909'");
  expected += "abc909";
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == expected; }, 90s)) << read_bytes(library.first);
}

// A daemon held up for a moment takes the keys typed meanwhile itself; one
// held up for long leaves the window to the writer within seconds, and the
// keys it never answered come in once each, as plain letters, also when it
// goes on later.
TEST_P(PinyinEngine, AStalledDaemonNeitherFreezesTheWindowNorLosesOrDoublesAKey) {
  ASSERT_TRUE(open_first_and_type_a_word()) << read_bytes(library.first);

  const auto stopped = Clock::now();
  engine.stop();
  in_window(app, "type --delay 20 'women zhongguo '");
  std::this_thread::sleep_until(stopped + 3s);
  engine.resume();
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n你好我们中国"; }, 30s))
      << read_bytes(library.first);

  // Stopped for twelve seconds: the page answers all along, and shows the letters.
  engine.stop();
  in_window(app, "type --delay 20 'abc'");
  const auto resume_at = Clock::now() + 12s;
  while (Clock::now() < resume_at) {
    const auto answer = app.try_eval("return " + shown + ";", 6s);
    EXPECT_TRUE(answer.has_value()) << answer.error();
    if (!answer) break;
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_TRUE(app.page_eventually(shown + ".endsWith('中国abc')", 6s)) << app.eval("return " + shown + ";");
  std::this_thread::sleep_until(resume_at);
  engine.resume();
  in_window(app, "type --delay 20 'nihao '");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n你好我们中国abc你好"; }, 30s))
      << read_bytes(library.first);
}

// The daemon killed with a composition open: its letters and every key
// typed after come in as plain letters.
TEST_P(PinyinEngine, ADaemonKilledInACompositionLosesNoKey) {
  ASSERT_TRUE(open_first_and_type_a_word()) << read_bytes(library.first);
  // Digits pass the engine before the composition starts: they stay once.
  in_window(app, "type --delay 20 '12zhong'");
  ASSERT_TRUE(app.page_eventually(shown + ".length > '甲稿你好12'.length", 30s)) << app.eval("return " + shown + ";");
  engine.signal_daemon(SIGKILL);
  in_window(app, "type --delay 20 'guo women'");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n你好12zhongguo women"; }, 30s))
      << read_bytes(library.first);
}

// A daemon stopped with letters in its composition: past its patience they
// come in at once as plain letters, in the order typed, before the keys
// typed after them, and its composition is dropped, so that once it goes on
// it brings none of them back and is used again from the next key on.
TEST_P(PinyinEngine, LettersHeldByADaemonSilentPastItsPatienceComeInAtOnceInOrder) {
  ASSERT_TRUE(open_first_and_type_a_word()) << read_bytes(library.first);
  in_window(app, "type --delay 30 'wo'");
  ASSERT_TRUE(app.page_eventually(shown + " !== '甲稿你好'", 30s)) << app.eval("return " + shown + ";");

  const auto stopped = Clock::now();
  engine.stop();
  in_window(app, "type --delay 30 'men'");
  EXPECT_TRUE(app.page_eventually(shown + " === '甲稿你好women'", 8s)) << app.eval("return " + shown + ";");
  std::this_thread::sleep_until(stopped + 8s);
  engine.resume();
  in_window(app, "key space");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n你好women "; }, 30s))
      << read_bytes(library.first);
  in_window(app, "type --delay 30 'nihao '");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n你好women 你好"; }, 30s))
      << read_bytes(library.first);
}

// Whether `text` is `before`, then words typed as plain letters, at most
// one word whose first letters came plain and the rest through the engine,
// then `committed`: the engine taken up again, and no key lost or doubled.
bool plain_until_committed(const std::string& text, const std::string& before, const std::string& word,
                           const std::string& committed) {
  if (!text.starts_with(before) || !text.ends_with(committed) || text.size() < before.size() + committed.size()) {
    return false;
  }
  std::string_view rest(text.data() + before.size(), text.size() - before.size() - committed.size());
  while (rest.starts_with(word)) rest.remove_prefix(word.size());
  if (rest.empty()) return true;
  const auto composed_byte = [](char byte) { return (static_cast<unsigned char>(byte) & 0x80) != 0; };
  const auto composed = std::ranges::find_if(rest, composed_byte);
  const std::string_view plain(rest.begin(), composed);
  return !plain.empty() && std::string_view(word).starts_with(plain) && composed != rest.end() &&
         std::all_of(composed, rest.end(), composed_byte);
}

// A daemon that dies with letters in its composition: they come in at once
// as plain letters, with no key typed after. A daemon started anew takes the
// keys again once the program's module has found it: the words typed until
// then come in as plain letters.
TEST_P(PinyinEngine, ADaemonThatDiesGivesItsLettersBackAtOnceAndANewOneIsTakenUp) {
  ASSERT_TRUE(open_first_and_type_a_word()) << read_bytes(library.first);
  in_window(app, "type --delay 30 'nih'");
  ASSERT_TRUE(app.page_eventually(shown + " !== '甲稿你好'", 30s)) << app.eval("return " + shown + ";");
  engine.signal_daemon(SIGKILL);
  const std::string before = "甲稿\n你好nih";
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == before; }, 30s)) << read_bytes(library.first);

  engine.restart();
  for (int word = 0; word < 10 && !read_bytes(library.first).ends_with("我们"); ++word) {
    const std::string typed = read_bytes(library.first);
    in_window(app, "type --delay 30 'women '");
    EXPECT_TRUE(eventually([&] { return read_bytes(library.first) != typed; }, 30s)) << "word " << word;
  }
  EXPECT_TRUE(plain_until_committed(read_bytes(library.first), before, "women ", "我们")) << read_bytes(library.first);
}

// Whether `text` holds `words` as the engine commits each (我们) up to some
// word, then every key typed from there as a plain letter: no key lost or doubled.
bool committed_then_plain(const std::string& text, const std::string& word, int words) {
  std::string committed;
  for (int k = 0; k <= words; ++k, committed += "我们") {
    std::string plain;
    for (int rest = k; rest < words; ++rest) plain += word;
    if (text == "甲稿\n" + committed + plain) return true;
  }
  return false;
}

// The text as a short report: how many words were committed, then the rest
// in short lines, so that a log that folds long lines still shows it.
std::string described(const std::string& text, const std::string& committed_word) {
  std::string rest = text;
  int committed = 0;
  if (rest.starts_with("甲稿\n")) rest.erase(0, std::string("甲稿\n").size());
  while (rest.starts_with(committed_word)) {
    rest.erase(0, committed_word.size());
    ++committed;
  }
  std::string report = std::to_string(committed) + " x " + committed_word + ", then:";
  for (std::size_t at = 0; at < rest.size(); at += 60) report += "\n" + rest.substr(at, 60);
  return report;
}

// The daemon killed while keys typed at full speed are on their way to it:
// those it had composed come in as plain letters before the keys after them.
// A BackSpace in each word takes back a letter of the composition, never one
// of the page.
TEST_P(PinyinEngine, ADaemonKilledWhileKeysAreOnTheirWayLosesNoKey) {
  ASSERT_TRUE(open_first_and_type_a_word()) << read_bytes(library.first);
  in_window(app, "key BackSpace BackSpace");
  ASSERT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n"; }, 30s)) << read_bytes(library.first);

  constexpr int words = 40;
  std::string keys;
  for (int k = 0; k < words; ++k) keys += " w o m e n x BackSpace space";
  // Half a second into the typing, which takes a second or more.
  std::thread typing([&] { in_window(app, "key --delay 4" + keys); });
  std::this_thread::sleep_for(500ms);
  engine.signal_daemon(SIGKILL);
  typing.join();
  // Hundreds of keys reach a busy machine's page slowly.
  EXPECT_TRUE(eventually([&] { return committed_then_plain(read_bytes(library.first), "women ", words); }, 120s))
      << described(read_bytes(library.first), "我们");
}

// Keys at full speed, then, `pause` later, the click `click`.
void type_then_click(AppRun& app, const std::string& keys, const std::string& click, std::chrono::milliseconds pause) {
  const std::string wait = pause.count() > 0 ? " && sleep " + std::to_string(pause.count() / 1000.0) : "";
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " type --delay 0 '" + keys + "'" +
                                wait + " && xdotool " + click));
}

// A sentence with punctuation and a number-key choice, as each engine commits it.
constexpr std::string_view sentence = "nihao zhongguo1jintian tianqi henhao ,women qu gongyuan .\"ta shuo \"";
std::string sentence_as_committed(Engine engine) {
  return engine == Engine::ibus_libpinyin ? "你好中国今天天气很好，我们区公元。“他说”"
                                          : "你好中国今天天气很好，我们去公园。“他说”";
}

// A word typed right before a click on the other manuscript: what the
// engine commits for its keys lands once in the manuscript they were typed
// in, and nothing reaches the other one, also when the click comes a moment
// later or the daemon answers late. The first round follows a sentence that
// the page is still working through: the keys after the click on the
// manuscript's own row wait for it there, and go to the engine together.
TEST_P(PinyinEngine, AWordTypedRightBeforeAClickLandsWhereItWasTyped) {
  library.open_first(app);
  in_window(app, "type --delay 12 '" + std::string(sentence) + "'");
  in_window(app, "key Return");
  std::string first = "甲稿\n" + sentence_as_committed(GetParam()) + "\n";
  struct Round {
    std::chrono::milliseconds pause;
    bool late;  // the daemon is stopped while the keys and the click are sent, and answers 30 ms later
  };
  const Round rounds[] = {{0ms, false}, {150ms, false}, {400ms, false}, {0ms, true}, {0ms, true}};
  for (const Round& round : rounds) {
    const std::string name = std::to_string(round.pause.count()) + " ms" + (round.late ? ", late" : "");
    library.open_first(app);
    const std::string click = click_at(app, "[data-tree-rel=\"乙.md\"]");
    if (round.late) engine.stop();
    type_then_click(app, "women ", click, round.pause);
    if (round.late) {
      std::this_thread::sleep_for(30ms);
      engine.resume();
    }
    first += "我们";
    EXPECT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')", 60s)) << name;
    EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 30s))
        << name << ": " << read_bytes(library.first);
    EXPECT_EQ(read_bytes(library.second), "乙稿\n") << name;
  }
}

// A composition open at a click on a control that leaves the text: the engine
// commits it where it was typed, once, as in a plain text view, also right
// after the same text committed the time before.
TEST_P(PinyinEngine, ACompositionOpenAtAClickIsCommittedOnce) {
  std::string first = "甲稿\n";
  const std::string search = ".place[aria-label=\"全书查找\"]";
  for (const auto* control : {search.c_str(), ".sidebar-action.create", search.c_str()}) {
    library.open_first(app);
    in_window(app, "type --delay 30 'zhongguo'");
    std::string lines = first;
    std::erase(lines, '\n');
    ASSERT_TRUE(app.page_eventually(shown + " !== '" + lines + "'", 90s)) << app.eval("return " + shown + ";");
    click_on(app, control);
    first += committed_on_focus_move(GetParam());
    EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 30s))
        << control << ": " << read_bytes(library.first);
    // What is typed next goes where the click led, and the manuscript left keeps its text.
    in_window(app, "type --delay 30 '123'");
    EXPECT_TRUE(app.page_eventually("(document.activeElement?.value ?? " + shown + ").endsWith('123')", 30s))
        << control;
    EXPECT_EQ(read_bytes(library.first), first) << control;
  }
}

// A shortcut pressed with a composition open does what it does without one,
// and its letter never reaches the text, whatever the engine does with the
// key: the composition goes on (a plain text view shows the same), or, for
// a shortcut of the window's own, ends where it was typed before the
// shortcut runs. The engine never gets the window's shortcut: ibus-libpinyin
// would take Ctrl+Shift+F as its switch to Traditional characters.
TEST_P(PinyinEngine, AShortcutPressedDuringACompositionNeverTypesItsLetter) {
  ASSERT_TRUE(open_first_and_type_a_word()) << read_bytes(library.first);
  std::string first = "甲稿\n你好";
  // Types "zhongguo" and waits until the composition shows.
  const auto compose = [&] {
    std::string lines = first;
    std::erase(lines, '\n');
    in_window(app, "type --delay 30 'zhongguo'");
    ASSERT_TRUE(app.page_eventually(shown + " !== '" + lines + "'", 90s)) << app.eval("return " + shown + ";");
  };
  for (const char* shortcut : {"ctrl+s", "ctrl+b", "ctrl+shift+h"}) {
    compose();
    press_keys(app, shortcut);
    in_window(app, "type --delay 30 'shijie '");
    first += "中国世界";
    EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 30s))
        << shortcut << ": " << read_bytes(library.first);
  }

  compose();
  press_keys(app, "ctrl+shift+f");
  first += committed_on_focus_move(GetParam());
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == first; }, 30s)) << read_bytes(library.first);
  EXPECT_TRUE(app.page_eventually("document.activeElement === document.querySelector('.search-pane input')"));
  const std::string query = "document.querySelector('.search-pane input')?.value";
  in_window(app, "type --delay 30 'women '");
  EXPECT_TRUE(app.page_eventually(query + " === '我们'")) << app.eval("return " + query + " ?? null;");

  // Once more in the search field, Control let go before Shift: the field's
  // text is selected anew, and the next word replaces it, in Chinese.
  in_window(app, "type --delay 30 'zhongguo'");
  ASSERT_TRUE(app.page_eventually(query + " !== '我们'", 30s)) << app.eval("return " + query + " ?? null;");
  in_window(app, "keydown ctrl keydown shift key f keyup ctrl keyup shift type --delay 30 'women '");
  EXPECT_TRUE(app.page_eventually(query + " === '我们'")) << app.eval("return " + query + " ?? null;");
}

INSTANTIATE_TEST_SUITE_P(Real, PinyinEngine, ::testing::ValuesIn(real_pinyin_engines),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

}  // namespace
}  // namespace penwick::e2e
