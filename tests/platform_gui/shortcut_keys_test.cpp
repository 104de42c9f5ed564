#include "platform/gui/shortcut_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace penwick::platform::gui {
namespace {

// Modifier bits and key values as GDK numbers them.
constexpr unsigned shift = 1U << 0;
constexpr unsigned control = 1U << 2;
constexpr Accelerator undo{'z', control};
constexpr Accelerator redo{'z', control | shift};
constexpr Accelerator new_manuscript{'n', control};
constexpr Accelerator search{'f', control | shift};

// A key on its way to the engine, or one the window takes for a shortcut.
struct Step {
  ShortcutKeys::Key key = ShortcutKeys::Key::press;
  const Accelerator* shortcut = nullptr;
};
constexpr Step press{ShortcutKeys::Key::press};
constexpr Step modifier_up{ShortcutKeys::Key::modifier_release};
constexpr Step key_up{ShortcutKeys::Key::other_release};
Step shortcut(const Accelerator& taken) { return {ShortcutKeys::Key::press, &taken}; }

// What became of each step: "engine" or "past it" for a key, "ends" or
// "stays open" for the composition at a shortcut.
std::string play(ShortcutKeys& keys, const std::vector<Step>& steps) {
  std::string outcome;
  for (const Step& step : steps) {
    if (!outcome.empty()) outcome += ", ";
    if (step.shortcut != nullptr) {
      outcome += keys.take(*step.shortcut) == ShortcutKeys::Composition::ends ? "ends" : "stays open";
    } else {
      outcome += keys.passes_engine_by(step.key) ? "past it" : "engine";
    }
  }
  return outcome;
}

// Undo and redo leave an open composition as the engine has it; every other
// shortcut ends it first. The engine never sees a modifier held for a
// shortcut let go, which it would take for a switch of its own (fcitx5
// turns to another input method on Control and Shift pressed and let go
// alone), until the next key is pressed.
TEST(ShortcutKeys, UndoAndRedoKeepACompositionAndTheEngineNeverSeesAShortcutsModifiersLetGo) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string outcome;
  };
  const std::vector<Case> cases{
      {"redo in a composition: Control, Shift, Z, its release, Shift and Control let go, a letter",
       {press, press, shortcut(redo), key_up, modifier_up, modifier_up, press, key_up},
       "engine, engine, stays open, engine, past it, past it, engine, engine"},
      {"undo twice with Control held", {press, shortcut(undo), key_up, shortcut(undo), key_up, modifier_up},
       "engine, stays open, engine, stays open, engine, past it"},
      {"a shortcut that may take the focus elsewhere ends the composition",
       {press, shortcut(new_manuscript), key_up, modifier_up}, "engine, ends, engine, past it"},
      {"the same letter with other modifiers", {press, press, shortcut(search), modifier_up, modifier_up},
       "engine, engine, ends, past it, past it"},
      {"a key pressed with the modifiers still held goes to the engine with their release",
       {press, shortcut(undo), key_up, press, key_up, modifier_up},
       "engine, stays open, engine, engine, engine, engine"},
      {"modifiers let go without a shortcut", {press, press, modifier_up, modifier_up},
       "engine, engine, engine, engine"},
  };
  for (const Case& example : cases) {
    ShortcutKeys keys;
    keys.keep_composition_at(undo);
    keys.keep_composition_at(redo);
    EXPECT_EQ(play(keys, example.steps), example.outcome) << example.name;
  }
}

}  // namespace
}  // namespace penwick::platform::gui
