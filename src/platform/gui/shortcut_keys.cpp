/*
 * Remembers which accelerators leave a composition open, and whether modifier releases since a
 * taken shortcut skip the input method: take sets that flag and the next press clears it.
 */
#include "platform/gui/shortcut_keys.hpp"

#include <algorithm>

namespace penwick::platform::gui {

void ShortcutKeys::keep_composition_at(Accelerator shortcut) { keeping_composition_.push_back(shortcut); }

ShortcutKeys::Composition ShortcutKeys::take(Accelerator shortcut) {
  modifiers_held_for_shortcut_ = true;
  const bool keeps = std::ranges::any_of(keeping_composition_, [shortcut](const Accelerator& kept) {
    return kept.key == shortcut.key && kept.modifiers == shortcut.modifiers;
  });
  return keeps ? Composition::stays_open : Composition::ends;
}

bool ShortcutKeys::passes_engine_by(Key key) {
  // Any press clears the flag before the check, so a press itself never passes the engine by.
  if (key == Key::press) modifiers_held_for_shortcut_ = false;
  return key == Key::modifier_release && modifiers_held_for_shortcut_;
}

}  // namespace penwick::platform::gui
