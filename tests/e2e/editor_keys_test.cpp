// The keys a writer presses by habit over a selection, in the real window:
// keys a word processor or a code editor gives a meaning to leave the
// manuscript alone, so typing over the selection replaces just the selection;
// and Escape with a selection still closes the search pane and the
// typesetting panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

// Where each character of the UTF-8 `line` starts, and its end.
std::vector<std::size_t> character_starts(const std::string& line) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < line.size(); ++at)
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) starts.push_back(at);
  starts.push_back(line.size());
  return starts;
}

// The manuscript: a paragraph of a Chinese and an English line between two others.
struct Manuscript {
  penwick::testing::TempFolder home;
  Profile profile{home.path()};
  fs::path file = profile.library() / "键.md";
  std::vector<std::string> lines{"前言。", "", "春眠不觉晓处处闻啼鸟夜来风雨声花落知多少白日依山尽", "The quick brown fox jumps over the lazy dog and away",
                                 "", "尾声。", ""};
  std::string text_before_typing;

  Manuscript() {
    fs::create_directories(profile.library());
    penwick::testing::write_bytes(file, text());
  }

  [[nodiscard]] std::string text() const {
    std::string joined;
    for (std::size_t at = 0; at < lines.size(); ++at) joined += (at == 0 ? "" : "\n") + lines[at];
    return joined;
  }

  // The two characters selected in `line`: the third and the fourth.
  [[nodiscard]] std::string selected(std::size_t line) const {
    const auto starts = character_starts(lines[line]);
    return lines[line].substr(starts[2], starts[4] - starts[2]);
  }

  // Typing `by` over that selection.
  void type_over_selection(std::size_t line, const std::string& by) {
    text_before_typing = text();
    const auto starts = character_starts(lines[line]);
    lines[line] = lines[line].substr(0, starts[2]) + by + lines[line].substr(starts[4]);
  }
};

// The lines the editor shows, joined by line breaks.
constexpr std::string_view shown_lines =
    "[...document.querySelectorAll('.cm-content > .cm-line')].map((line) => line.textContent).join('\\n')";

// Selects the third and fourth characters of `line` with the keyboard and waits until the page shows them selected.
void select_two_characters(AppRun& app, const Manuscript& manuscript, std::size_t line) {
  std::string keys = "ctrl+Home";
  for (std::size_t down = 0; down < line; ++down) keys += " Down";
  press_keys(app, keys + " Right Right shift+Right shift+Right");
  EXPECT_TRUE(app.page_eventually("getSelection().toString() === " + js_literal(manuscript.selected(line))))
      << app.eval("return getSelection().toString();");
}

// A key pressed by habit, by xdotool's name; or dispatched in the page where the
// window manager of the test display keeps it for itself (its desktop keys).
struct HabitKey {
  std::string name;
  std::string page_event;
};

const std::vector<HabitKey> habit_keys{
    {"ctrl+i", ""},
    {"ctrl+b", ""},
    {"ctrl+shift+k", ""},
    {"alt+Up", ""},
    {"alt+Down", ""},
    {"shift+alt+Up", "{key: 'ArrowUp', keyCode: 38, shiftKey: true, altKey: true}"},
    {"shift+alt+Down", "{key: 'ArrowDown', keyCode: 40, shiftKey: true, altKey: true}"},
    {"ctrl+slash", ""},
    {"ctrl+bracketright", ""},
    {"ctrl+bracketleft", ""},
    {"ctrl+alt+backslash", ""},
    {"shift+alt+a", ""},
    {"ctrl+Return", ""},
    {"alt+l", ""},
    {"alt+Left", ""},
    {"alt+Right", ""},
    {"ctrl+alt+Up", "{key: 'ArrowUp', keyCode: 38, ctrlKey: true, altKey: true}"},
    {"ctrl+alt+Down", "{key: 'ArrowDown', keyCode: 40, ctrlKey: true, altKey: true}"},
    {"ctrl+shift+backslash", ""},
    // The desktop's text fields select nothing with these.
    {"ctrl+backslash", ""},
    {"ctrl+shift+a", ""},
};

void press_habit_key(AppRun& app, const HabitKey& key) {
  if (key.page_event.empty()) {
    press_keys(app, key.name);
    return;
  }
  app.eval("document.querySelector('.cm-content').dispatchEvent(new KeyboardEvent('keydown', {..." + key.page_event +
           ", bubbles: true, cancelable: true})); return null;");
}

// With `pane` open, a click into `line` of the editor, two of its characters selected, and Escape: the pane closes.
void escape_over_a_selection_closes(AppRun& app, const Manuscript& manuscript, std::size_t line, const std::string& pane) {
  click_on(app, ".cm-content > .cm-line:nth-child(" + std::to_string(line + 1) + ")");
  select_two_characters(app, manuscript, line);
  press_keys(app, "Escape");
  EXPECT_TRUE(app.page_eventually("document.querySelector(" + js_literal(pane) + ") === null")) << pane;
}

TEST(EditorKeys, KeysPressedByHabitOverASelectionLeaveTheTextAloneAndEscapeClosesPanes) {
  Manuscript manuscript;
  AppRun app(manuscript.profile);
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel=\"键.md\"]') !== null"));
  click_on(app, "[data-tree-rel=\"键.md\"]");
  EXPECT_TRUE(app.page_eventually(std::string(shown_lines) + " === " + js_literal(manuscript.text())));

  // Each key over two characters of the Chinese line, then of the English one, and X typed over them.
  for (const HabitKey& key : habit_keys) {
    for (const std::size_t line : {std::size_t{2}, std::size_t{3}}) {
      SCOPED_TRACE(key.name + " on line " + std::to_string(line + 1));
      select_two_characters(app, manuscript, line);
      press_habit_key(app, key);
      in_window(app, "type --delay 20 X");
      manuscript.type_over_selection(line, "X");
      // The cases after a key that changed more build on a text this one no longer knows.
      ASSERT_TRUE(app.page_eventually(std::string(shown_lines) + " === " + js_literal(manuscript.text()), 10s))
          << app.eval("return " + std::string(shown_lines) + ";");
    }
  }
  EXPECT_TRUE(eventually([&] { return read_bytes(manuscript.file) == manuscript.text(); }, 30s)) << read_bytes(manuscript.file);

  // The menu's Undo and Redo still reach the editor's history: the last X goes and comes back.
  const std::string typed = manuscript.text();
  press_keys(app, "ctrl+z");
  EXPECT_TRUE(app.page_eventually(std::string(shown_lines) + " === " + js_literal(manuscript.text_before_typing)));
  press_keys(app, "ctrl+shift+z");
  EXPECT_TRUE(app.page_eventually(std::string(shown_lines) + " === " + js_literal(typed)));

  // Escape with a selection in the editor closes the search pane, then the typesetting panel.
  press_keys(app, "ctrl+f");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.search-pane') !== null"));
  escape_over_a_selection_closes(app, manuscript, 2, ".search-pane");
  click_on(app, "[aria-controls=type-inspector]");
  EXPECT_TRUE(app.page_eventually("document.activeElement?.id === 'type-inspector'"));
  escape_over_a_selection_closes(app, manuscript, 3, "#type-inspector");
  EXPECT_EQ(read_bytes(manuscript.file), manuscript.text());
}

}  // namespace
}  // namespace penwick::e2e
