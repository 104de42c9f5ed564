#include "platform/gui/held_composition.hpp"

#include <utility>

namespace penwick::platform::gui {

void HeldComposition::to_engine(Key kind, char32_t character) {
  held_before_press_ = !keys_.empty();
  pressed_ = kind == Key::character ? character : 0;
  switch (kind) {
    case Key::character:
      keys_.push_back(character);
      break;
    case Key::erase:
      if (!keys_.empty()) keys_.pop_back();
      break;
    case Key::cancel:
      keys_.clear();
      break;
    case Key::other:
      break;
  }
}

void HeldComposition::committed(std::u32string_view text) {
  if (in_doubt_) return;
  const bool lone_own_character = pressed_ != 0 && text.size() == 1 && text.front() == pressed_;
  if (lone_own_character && held_before_press_) {
    in_doubt_ = fallback_on_page_ = true;
    return;
  }
  keys_.clear();
  held_before_press_ = false;
}

// A live engine holding letters takes every typed key itself: one that went
// on to the page with the letters still held met the fallback too, which
// may have dropped it as well.
void HeldComposition::press_ended(bool reached_page) {
  const bool passed_over_letters = pressed_ != 0 && held_before_press_ && !keys_.empty();
  pressed_ = 0;
  if (!reached_page || in_doubt_) return;
  if (passed_over_letters) {
    in_doubt_ = true;
  } else {
    keys_.clear();
  }
}

void HeldComposition::engine_alive() {
  if (!std::exchange(in_doubt_, false)) return;
  fallback_on_page_ = false;
  keys_.clear();
}

HeldComposition::Lost HeldComposition::take() {
  pressed_ = 0;
  in_doubt_ = false;
  return {.erase_fallback = std::exchange(fallback_on_page_, false), .keys = std::exchange(keys_, {})};
}

}  // namespace penwick::platform::gui
