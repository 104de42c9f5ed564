// The keys of the window's own shortcuts, which the input method never sees:
// it watches keys before the window does and may take some for its own
// (ibus-libpinyin switches to Traditional characters on Ctrl+Shift+F).
// Neither does it see the modifiers held for a shortcut let go: an engine
// that saw them pressed and let go with nothing between takes them for a
// switch of its own (fcitx5 turns to its next input method on Ctrl+Shift),
// so their releases pass it by until the next key is pressed.
//
// A composition open at a shortcut ends where it was typed before the
// command runs, as the command may take the focus elsewhere; the commands
// that work on the text typed so far (undo, redo) leave it open as the
// engine has it, as in a plain text field, and the page takes no step back
// or forward while it is open.
//
// Plain logic without GTK, driven by the window on the main thread.
#pragma once

#include <vector>

#include "platform/gui/native_menu.hpp"

namespace penwick::platform::gui {

class ShortcutKeys {
 public:
  enum class Composition { ends, stays_open };
  enum class Key { press, modifier_release, other_release };

  // The command of the shortcut `shortcut` works on the text typed so far.
  void keep_composition_at(Accelerator shortcut);
  // The window takes the press of `shortcut` from the engine for its
  // command: what becomes of a composition open in the page.
  [[nodiscard]] Composition take(Accelerator shortcut);
  // A key on its way to the engine: whether it passes the engine by.
  [[nodiscard]] bool passes_engine_by(Key key);

 private:
  std::vector<Accelerator> keeping_composition_;
  bool modifiers_held_for_shortcut_ = false;
};

}  // namespace penwick::platform::gui
