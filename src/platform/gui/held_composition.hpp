// The keys that an input method holds in a composition it has not committed.
// A daemon that dies takes them with it, and its GTK module ends the
// composition without a word (ibus) or leaves it shown for ever (fcitx5); so
// the window keeps the characters of those keys, to type them itself as
// plain keys once it finds the daemon gone.
//
// Plain logic without GTK, driven by the window on the main thread.
#pragma once

#include <string>

namespace penwick::platform::gui {

class HeldComposition {
 public:
  enum class Key { character, erase, cancel, other };

  // A key press goes to the engine now; `character` is its text for Key::character.
  void to_engine(Key kind, char32_t character = 0);
  // The press went on to the page: the engine holds no composition.
  void reached_page() { keys_.clear(); }
  // The engine committed text: what it held is on the page now.
  void committed() { keys_.clear(); }
  // The characters held, in the order typed; nothing is held afterwards.
  [[nodiscard]] std::u32string take();

 private:
  std::u32string keys_;
};

}  // namespace penwick::platform::gui
