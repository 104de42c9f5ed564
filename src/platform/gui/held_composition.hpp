// The keys that an input method holds in a composition it has not committed.
// A daemon that dies takes them with it, and its GTK module ends the
// composition without a word (ibus) or leaves it shown for ever (fcitx5); so
// the window keeps the characters of those keys, to type them itself as
// plain keys once it finds the daemon gone.
//
// A daemon that dies while a key is on its way to it leaves that key to the
// module's plain fallback, which drops the composition before it and then
// commits the key's own character alone (at times twice, while the module
// learns of the death), or lets the key pass without a trace, or swallows
// it. A live Pinyin engine does none of these: one that holds letters takes
// every typed key itself, and a typed key it lets on to the page comes with
// one commit of its own character. Such a key is in doubt until the daemon
// is asked again, and the letters stay kept meanwhile. A key without text
// (BackSpace, Return, an arrow, a shortcut) that the fallback lets on would
// work on the page's text, not on the letters: it is kept from the page
// while in doubt, and goes on to it, as it was pressed, once the daemon
// answers. A shortcut (a key with Control or Alt) that a live engine lets on
// leaves its composition as it was (fcitx5 does so).
//
// Plain logic without GTK, driven by the window on the main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace penwick::platform::gui {

class HeldComposition {
 public:
  enum class Key { character, erase, cancel, modifier, shortcut, other };

  // A key press goes to the engine now; `character` is its text for Key::character.
  void to_engine(Key kind, char32_t character = 0);
  // The engine committed `text`: what it held is on the page now, unless
  // the press it came with ends in doubt.
  void committed(std::u32string_view text);
  // The press with the engine reaches the page's view: whether to keep it
  // from the page, to pass it on should the daemon answer.
  [[nodiscard]] bool keep_from_page();
  // The press is over; it went on to the page past the engine when
  // `reached_page`, which ends what the engine held.
  void press_ended(bool reached_page);

  // The engine holds letters in a composition it has not committed.
  [[nodiscard]] bool holds_letters() const { return !keys_.empty(); }
  // The window ended the composition by moving the focus, and the module
  // `still_shows` it or not: whether the engine's commit for it is still to
  // come. One the module stopped showing there and then stays on the page as
  // it was shown (the web view keeps it), so nothing is held any more.
  [[nodiscard]] bool commit_to_come(bool still_shows);
  // A commit looks like the fallback's: ask the daemon before anything else happens.
  [[nodiscard]] bool in_doubt() const { return in_doubt_; }
  // The daemon answered after the key in doubt: what came back was its own,
  // and a key kept from the page goes on to it now (true).
  [[nodiscard]] bool engine_alive();

  struct Lost {
    int fallback_characters = 0;  // the fallback's commits on the page, to be replaced
    std::u32string keys;          // the characters held, in the order typed
    // The key kept from the page goes on after them: a shortcut does nothing
    // to a composition, while BackSpace, Escape, Return and the arrows work
    // on it (Return commits the letters as typed).
    bool kept_goes_on = false;
  };
  // What the daemon that is gone held; nothing is held afterwards.
  [[nodiscard]] Lost take();

 private:
  // What came back for the press with the engine now.
  struct Press {
    Key kind = Key::other;
    char32_t character = 0;  // a typed character, else 0
    bool held_before = false;
    bool kept = false;  // kept from the page
    int own_commits = 0;  // commits of the character alone
    bool other_commit = false;

    [[nodiscard]] bool engine_committed() const { return other_commit || own_commits > 0; }
  };

  std::u32string keys_;
  bool pressing_ = false;
  Press press_;
  bool in_doubt_ = false;
  int fallback_on_page_ = 0;  // commits of the key in doubt's own character
  std::optional<Key> kept_;   // the kind of the key in doubt, kept from the page
};

}  // namespace penwick::platform::gui
