// The page's own text fields with the Pinyin engines writers use. The undo
// and redo keys pressed in a composition change nothing and leave it open,
// so that the word the engine commits after them comes in once, with no
// Pinyin letters beside it; redo right after the commit has nothing to bring
// back; with no composition open they are the field's own undo and redo. What
// the fields save is what they show. Then the words typed while an idea
// goes in, and at rest and beside busy loops while a tag goes in, stay in
// their field. One window per engine, through the tag field, the ideas
// composer and the search box.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "busy_machine.hpp"
#include "harness.hpp"
#include "input_engines.hpp"
#include "tag_typing.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

struct PageField {
  std::string name;
  std::string place;  // the sidebar's place that shows the field; "" for the search box
  std::string selector;
  std::string save;                  // the button that saves what the field holds; "" for none
  std::vector<std::string> saved_at;  // where the manifest keeps it, as a list of strings
};

const std::vector<PageField> page_fields{
    {"the tag field", "标签", ".tag-form input", "添加", {"tags", "甲.md"}},
    {"the ideas composer", "灵感箱", ".idea-composer textarea", "保存灵感", {"notes"}},
    {"the search box", "", ".search-pane input", "", {}},
};

// The history keys, each pressed once in a composition of `zhong`.
const std::vector<std::string> keys_in_a_composition{"ctrl+z", "ctrl+shift+z", "ctrl+y"};

// The pause a writer makes between keys, so that each reaches the page while the composition shows.
constexpr auto writer_pause = 1s;

class UndoKeysInAField : public ::testing::TestWithParam<Engine> {
 protected:
  TwoManuscripts library;
  InputEngine engine{GetParam(), library.home.path() / "input-method"};
  AppRun app{library.profile, {}, true, engine.environment()};

  void open(const PageField& field) {
    if (field.place.empty()) {
      press_keys(app, "ctrl+shift+f");
    } else {
      app.eval("document.querySelector('.place[aria-label=\"" + field.place + "\"]').click(); return null;");
      ASSERT_TRUE(app.page_eventually("document.querySelector(" + js_literal(field.selector) + ") !== null"));
      click_on(app, field.selector);
    }
    ASSERT_TRUE(app.page_eventually("document.activeElement === document.querySelector(" + js_literal(field.selector) + ")"));
  }

  std::string value_of(const PageField& field) {
    return "document.querySelector(" + js_literal(field.selector) + ").value";
  }

  // Whether the field comes to show `text`; a failure says what it shows.
  bool shows(const PageField& field, const std::string& text, std::chrono::milliseconds limit = 30s) {
    if (app.page_eventually(value_of(field) + " === " + js_literal(text), limit)) return true;
    ADD_FAILURE() << "the field shows " << app.eval("return " + value_of(field) + ";") << ", not " << text;
    return false;
  }

  // A word, then `zhong` with each history key in its composition, Space
  // and Ctrl+Shift+Z alone, and a digit; then Ctrl+Z and Ctrl+Shift+Z with
  // none open. What the field holds at the end, "" when a step went wrong.
  std::string type_history_keys(const PageField& field) {
    in_window(app, "type --delay 30 'nihao '");
    std::string text = "你好";
    // The first keys wait while the engine loads its dictionaries.
    if (!shows(field, text, 90s)) return "";
    for (std::size_t row = 0; row < keys_in_a_composition.size(); ++row) {
      SCOPED_TRACE(keys_in_a_composition[row] + " in a composition");
      in_window(app, "type --delay 30 zhong");
      if (!app.page_eventually(value_of(field) + " !== " + js_literal(text), 30s)) {
        ADD_FAILURE() << "no composition shows";
        return "";
      }
      std::this_thread::sleep_for(writer_pause);
      press_keys(app, keys_in_a_composition[row]);
      std::this_thread::sleep_for(writer_pause);
      press_keys(app, "space");
      text += "中";
      if (!shows(field, text)) return "";
      press_keys(app, "ctrl+shift+z");
      std::this_thread::sleep_for(writer_pause);
      const std::string digit = std::to_string(row + 1);
      in_window(app, "type " + digit);
      text += digit;
      if (!shows(field, text)) return "";
    }
    press_keys(app, "ctrl+z");
    EXPECT_TRUE(app.page_eventually("((value) => value !== " + js_literal(text) + " && " + js_literal(text) +
                                    ".startsWith(value))(" + value_of(field) + ")"))
        << "no step taken back: " << app.eval("return " + value_of(field) + ";");
    press_keys(app, "ctrl+shift+z");
    return shows(field, text) ? text : "";
  }

  // The strings the manifest keeps at `path`; none while it keeps none there.
  std::vector<std::string> saved(const std::vector<std::string>& path) { return manifest_strings(library.profile.library(), path); }

  // In the ideas composer: a word, then Save clicked, a click back into the
  // composer and the next word at once. The idea is saved, and the word typed
  // while it goes in stays: after the saved idea, or alone when the save was
  // answered before its first key.
  void type_while_an_idea_saves(const PinyinWord& idea, const PinyinWord& after) {
    SCOPED_TRACE(after.letters + " typed while " + idea.letters + " is saved");
    const PageField& composer = page_fields[1];
    open(composer);
    const std::string text = std::string(app.eval_value("return " + value_of(composer) + ";").string()) + idea.characters;
    in_window(app, "type --delay 30 '" + idea.letters + " '");
    if (!shows(composer, text)) return;
    std::vector<std::string> ideas = saved(composer.saved_at);
    ideas.push_back(text);
    in_window(app, click_at(app, ".idea-actions .primary") + " " + click_at(app, composer.selector) + " type --delay 30 '" +
                       after.letters + " '");
    EXPECT_TRUE(eventually([&] { return saved(composer.saved_at) == ideas; }))
        << "saved: " << ::testing::PrintToString(saved(composer.saved_at));
    EXPECT_TRUE(app.page_eventually(
        "[" + js_literal(text + after.characters) + ", " + js_literal(after.characters) + "].includes(" + value_of(composer) + ")", 30s))
        << "the composer shows " << app.eval("return " + value_of(composer) + ";");
  }
};

TEST_P(UndoKeysInAField, ChangeNothingInACompositionAndWhatIsTypedWhileASaveRunsStays) {
  library.open_first(app);
  for (const PageField& field : page_fields) {
    SCOPED_TRACE(field.name);
    open(field);
    const std::string text = type_history_keys(field);
    if (field.save.empty() || text.empty()) continue;
    app.eval("[...document.querySelectorAll('button')].find((b) => b.textContent === " + js_literal(field.save) +
             ").click(); return null;");
    EXPECT_TRUE(eventually([&] { return saved(field.saved_at) == std::vector<std::string>{text}; }))
        << "saved: " << (saved(field.saved_at).empty() ? "nothing" : saved(field.saved_at).front());
  }

  type_while_an_idea_saves(tag_words[0], tag_words[1]);
  TagTyping tags(app, library.profile.library(), "甲.md", true);
  tags.start();
  tags.add_typing_on(5);
  BusyLoops loops{8};
  tags.add_typing_on(5);
}

INSTANTIATE_TEST_SUITE_P(Real, UndoKeysInAField, ::testing::ValuesIn(real_pinyin_engines),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

}  // namespace
}  // namespace penwick::e2e
