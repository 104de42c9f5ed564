#include "platform/gui/held_composition.hpp"

#include <utility>

namespace penwick::platform::gui {

void HeldComposition::to_engine(Key kind, char32_t character) {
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

std::u32string HeldComposition::take() { return std::exchange(keys_, {}); }

}  // namespace penwick::platform::gui
