// The keys that an input method holds in a composition it has not committed.
// A daemon that dies takes them with it, and its GTK module ends the
// composition without a word (ibus) or leaves it shown for ever (fcitx5); so
// the window keeps the characters of those keys, to type them itself as
// plain keys once it finds the daemon gone.
//
// A daemon that dies while a key is on its way to it leaves that key to the
// module's plain fallback, which drops the composition before it and either
// commits the key's own character at once or lets the key pass without a
// trace. A live Pinyin engine holding letters does neither: such a key is in
// doubt until the daemon is asked again, and the letters stay kept meanwhile.
//
// Plain logic without GTK, driven by the window on the main thread.
#pragma once

#include <string>
#include <string_view>

namespace penwick::platform::gui {

class HeldComposition {
 public:
  enum class Key { character, erase, cancel, other };

  // A key press goes to the engine now; `character` is its text for Key::character.
  void to_engine(Key kind, char32_t character = 0);
  // The engine committed `text`: what it held is on the page now, unless
  // the commit is in doubt.
  void committed(std::u32string_view text);
  // The press is over; it went on to the page past the engine when
  // `reached_page`, which ends what the engine held.
  void press_ended(bool reached_page);

  // A commit looks like the fallback's: ask the daemon before anything else happens.
  [[nodiscard]] bool in_doubt() const { return in_doubt_; }
  // The daemon answered after the commit in doubt: the commit was its own.
  void engine_alive();

  struct Lost {
    bool erase_fallback = false;  // the fallback's character stands on the page, to be replaced
    std::u32string keys;          // the characters held, in the order typed
  };
  // What the daemon that is gone held; nothing is held afterwards.
  [[nodiscard]] Lost take();

 private:
  std::u32string keys_;
  char32_t pressed_ = 0;  // the character of the press with the engine now
  bool held_before_press_ = false;
  bool in_doubt_ = false;
  bool fallback_on_page_ = false;  // the key in doubt committed its own character
};

}  // namespace penwick::platform::gui
