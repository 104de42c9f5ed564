// What an input method's composition leaves behind, in the real window with
// the Pinyin engines writers use: undo takes a committed word back whole and
// never returns to letters the writer did not commit, the text around an
// open composition is saved without them, an exit request ends the
// composition as a text field losing the focus does and saves what the
// engine commits, and Tab changes nothing in the editor, nor in a
// composition anywhere; the undo and redo keys pressed in a composition
// change nothing and leave it open, as in a plain GTK text view with the same
// engine. Two windows per engine; the plain text view is typed into only
// once its engine takes its keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"
#include "input_engines.hpp"
#include "plain_text_view.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

class CompositionInTheEditor : public ::testing::TestWithParam<Engine> {
 protected:
  TwoManuscripts library;
  InputEngine engine{GetParam(), library.home.path() / "input-method"};
  AppRun app{library.profile, {}, true, engine.environment()};

  // Whether the file comes to hold `text`; the failure says what it holds.
  ::testing::AssertionResult file_becomes(const std::string& text) {
    if (eventually([&] { return read_bytes(library.first) == text; }, 30s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file holds " << read_bytes(library.first) << "\nnot " << text;
  }

  // Types `keys` and waits until the page shows more than `before` (lines joined), the composition open.
  void start_composition(const std::string& keys, const std::string& before) {
    in_window(app, "type --delay 30 '" + keys + "'");
    std::string lines = before;
    std::erase(lines, '\n');
    ASSERT_TRUE(app.page_eventually(shown + " !== " + js_literal(lines), 30s)) << app.eval("return " + shown + ";");
  }
};

// A word committed in each way the engine commits, as the writer types it: keys, then a key of its own.
struct Commit {
  std::string name;
  std::string keys;
  std::string then;  // xdotool key name, or ""
  std::string committed;
  std::string redo;  // the key that brings the word back
};

std::vector<Commit> commits(Engine engine) {
  // ibus-libpinyin takes a comma or a full stop right after letters to turn
  // the candidate page, as in any text view: its words end with a space.
  const Commit punctuation = engine == Engine::ibus_libpinyin
                                 ? Commit{"punctuation", "tianqi ,", "", "天气，", "ctrl+shift+z"}
                                 : Commit{"punctuation", "zhongguo,", "", "中国，", "ctrl+shift+z"};
  return {{"space", "women ", "", "我们", "ctrl+shift+z"},
          {"number key", "shijie1", "", "世界", "ctrl+y"},
          punctuation,
          // Return commits the letters as typed.
          {"Return", "mingtian", "Return", "mingtian", "ctrl+y"}};
}

TEST_P(CompositionInTheEditor, UndoTakesWordsBackWholeTheFileNeverHoldsPassingLettersAndTabChangesNothing) {
  library.open_first(app);
  in_window(app, "type --delay 30 'nihao '");
  std::string text = "甲稿\n你好";
  // The first keys wait while the engine loads its dictionaries.
  ASSERT_TRUE(eventually([&] { return read_bytes(library.first) == text; }, 90s)) << read_bytes(library.first);

  // Each word after the last was saved, a pause apart: an undo step of its own.
  for (const Commit& commit : commits(GetParam())) {
    SCOPED_TRACE(commit.name);
    in_window(app, "type --delay 20 '" + commit.keys + "'");
    if (!commit.then.empty()) in_window(app, "key " + commit.then);
    ASSERT_TRUE(file_becomes(text + commit.committed));
    press_keys(app, "ctrl+z");
    EXPECT_TRUE(file_becomes(text));
    press_keys(app, commit.redo);
    EXPECT_TRUE(file_becomes(text + commit.committed));
    text = read_bytes(library.first);
  }

  // A word committed right before a composition that stays open is saved
  // meanwhile, without the composition's letters; the next word comes once
  // the composition is committed.
  start_composition("women zhong", text + "我们");
  EXPECT_TRUE(file_becomes(text + "我们"));
  in_window(app, "type --delay 30 'guo '");
  text += "我们中国";
  EXPECT_TRUE(file_becomes(text));

  // Tab and Shift+Tab, alone or in a composition, leave the focus and the
  // text as they were: the next word lands at the caret.
  for (const char* key : {"Tab", "shift+Tab"}) {
    for (const bool composing : {false, true}) {
      SCOPED_TRACE(std::string(key) + (composing ? " in a composition" : ""));
      if (composing) start_composition("zhongguo", text);
      press_keys(app, key);
      in_window(app, "type --delay 30 'women '");
      text += composing ? "中国我们" : "我们";
      EXPECT_TRUE(file_becomes(text));
    }
  }

  // Tab is the page's, never the input method's, in any field: in a
  // composition it leaves the composition and the focus as they were.
  press_keys(app, "ctrl+shift+f");
  const std::string field = "document.querySelector('.search-pane input')";
  ASSERT_TRUE(app.page_eventually("document.activeElement === " + field));
  std::string query;
  for (const char* key : {"Tab", "shift+Tab"}) {
    SCOPED_TRACE(std::string(key) + " in the search field");
    in_window(app, "type --delay 30 'zhongguo'");
    ASSERT_TRUE(app.page_eventually(field + ".value !== " + js_literal(query), 30s));
    press_keys(app, key);
    in_window(app, "type --delay 30 'women '");
    query += "中国我们";
    EXPECT_TRUE(app.page_eventually(field + ".value === " + js_literal(query) + " && document.activeElement === " + field))
        << app.eval("return " + field + ".value;");
  }

  // An exit request with a composition open ends it first, as a plain GTK
  // text view that loses the focus does: ibus-libpinyin commits the word,
  // fcitx5 its syllables; then the program ends with all of it saved.
  library.open_first(app);
  start_composition("zhongguo", text);
  app.send_signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(60s), 0);
  EXPECT_EQ(read_bytes(library.first), text + (GetParam() == Engine::ibus_libpinyin ? "中国" : "zhong guo"));
}

// Where the same keys go: the editor or the plain text view. `text` is
// what it holds, a composition's passing text left out.
struct KeysTarget {
  std::function<void(const std::string& actions)> keys;
  std::function<std::string()> text;
};

// A word left in composition, then an undo or redo key, the pause a writer
// makes, Space and a digit.
struct HistoryKey {
  std::string key;
  std::chrono::milliseconds pause;
};
const std::vector<HistoryKey> history_keys{{"ctrl+z", 3s}, {"ctrl+shift+z", 1s}, {"ctrl+y", 1s}};

// Types a word, then the history keys each in a composition, then a word, an
// undo key and a word at once, into `target`; its text after each of these.
std::vector<std::string> type_history_keys_in_compositions(const KeysTarget& target) {
  const auto text_becomes = [&](const std::function<bool(const std::string&)>& condition) {
    EXPECT_TRUE(eventually([&] { return condition(target.text()); }, 30s)) << target.text();
    return target.text();
  };
  target.keys("type --delay 30 'nihao '");
  // The first keys wait while the engine loads its dictionaries.
  EXPECT_TRUE(eventually([&] { return target.text() == "你好"; }, 90s)) << target.text();
  std::vector<std::string> texts{target.text()};
  for (std::size_t row = 0; row < history_keys.size(); ++row) {
    SCOPED_TRACE(history_keys[row].key);
    const std::string digit = std::to_string(row + 1);
    target.keys("type --delay 30 zhong");
    std::this_thread::sleep_for(1s);
    target.keys("key --clearmodifiers " + history_keys[row].key);
    std::this_thread::sleep_for(history_keys[row].pause);
    // Nothing committed, nothing taken back: no letter of the composition in the text.
    EXPECT_EQ(target.text(), texts.back());
    target.keys("key space");
    std::this_thread::sleep_for(1s);
    target.keys("type " + digit);
    texts.push_back(text_becomes([&](const std::string& text) { return text.ends_with(digit); }));
  }
  target.keys("type --delay 20 shijie && xdotool key --clearmodifiers ctrl+z && xdotool type --delay 20 'women '");
  texts.push_back(text_becomes([](const std::string& text) { return text.ends_with("们"); }));
  return texts;
}

// The undo and redo keys pressed in a composition leave it open as the
// engine has it and change no text: the next keys go on with it, as in a
// plain text view with the same engine. An exit request right after one
// ends the composition and saves what the engine commits.
TEST_P(CompositionInTheEditor, UndoAndRedoKeysInACompositionChangeNothingAsInAPlainTextView) {
  PlainTextView view(library.home.path() / "text-view", engine.environment());
  const std::vector<std::string> in_the_view = type_history_keys_in_compositions(
      {[&](const std::string& actions) { view.in_view(actions); }, [&] { return view.text(); }});

  library.open_first(app);
  const std::string title = "甲稿\n";
  const std::vector<std::string> in_the_editor = type_history_keys_in_compositions(
      {[&](const std::string& actions) { in_window(app, actions); },
       [&] { return read_bytes(library.first).substr(title.size()); }});
  EXPECT_EQ(in_the_editor, in_the_view);

  in_window(app, "type --delay 30 zhong && xdotool key --clearmodifiers ctrl+z && sleep 0.5 && "
                 "xdotool key --clearmodifiers ctrl+q");
  EXPECT_EQ(app.wait_exit(60s), 0);
  EXPECT_EQ(read_bytes(library.first),
            title + in_the_editor.back() + (GetParam() == Engine::ibus_libpinyin ? "中" : "zhong"));
}

// The plain text view is the reference only once its engine takes its keys:
// fcitx5 passes a window's keys plain until its daemon has answered for the
// window (ibus holds them). Opened while the daemon is stalled, the view
// waits, and then gives what the engine commits.
class PlainTextViewOracle : public ::testing::TestWithParam<Engine> {};

TEST_P(PlainTextViewOracle, IsTypedIntoOnlyOnceItsEngineTakesItsKeys) {
  penwick::testing::TempFolder home;
  InputEngine engine{GetParam(), home.path() / "input-method"};
  engine.stop();
  const fs::path text_file = home.path() / "text-view" / "text-view.txt";
  // The daemon answers again once keys have reached the view plain, as a stalled one does when its machine catches up.
  std::thread resume([&] {
    static_cast<void>(eventually([&] { return fs::exists(text_file) && !read_bytes(text_file).empty(); }, 60s));
    engine.resume();
  });
  PlainTextView view(text_file.parent_path(), engine.environment());
  resume.join();
  view.in_view("type --delay 30 'nihao '");
  EXPECT_TRUE(view.text_becomes("你好", 60s)) << view.text();
}

INSTANTIATE_TEST_SUITE_P(Real, PlainTextViewOracle, ::testing::Values(Engine::fcitx5_pinyin),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

INSTANTIATE_TEST_SUITE_P(Real, CompositionInTheEditor, ::testing::ValuesIn(real_pinyin_engines),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

}  // namespace
}  // namespace penwick::e2e
