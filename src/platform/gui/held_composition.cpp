/*
 * Follows what the engine holds for each key press and judges whether that press's commits look
 * like the module's fallback. For each press the window calls to_engine, then committed and
 * keep_from_page as they happen, then press_ended. A press that ends in doubt holds everything
 * until engine_alive clears it or take hands it over.
 */
#include "platform/gui/held_composition.hpp"

#include <utility>

namespace penwick::platform::gui {

void HeldComposition::to_engine(Key kind, char32_t character) {
  pressing_ = true;
  // held_before is read before this key changes keys_, so it tells whether letters were held when
  // the key arrived.
  press_ = {.kind = kind, .character = kind == Key::character ? character : 0, .held_before = !keys_.empty()};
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
    case Key::modifier:
    case Key::shortcut:
    case Key::other:
      break;
  }
}

void HeldComposition::committed(std::u32string_view text) {
  if (in_doubt_) return;
  // A commit outside a press, as when the focus moves, puts everything held on the page.
  if (!pressing_) return keys_.clear();
  // Holding "n", typing 'i' and seeing exactly "i" committed counts as the key's own commit; "ni"
  // counts as another commit.
  const bool lone_own_character = press_.character != 0 && text.size() == 1 && text.front() == press_.character;
  if (lone_own_character) {
    ++press_.own_commits;
  } else {
    press_.other_commit = true;
  }
}

bool HeldComposition::keep_from_page() {
  const bool without_text = press_.kind != Key::character && press_.kind != Key::modifier;
  // Only a key without text, typed while letters were held and with no commit yet, is kept.
  if (!pressing_ || in_doubt_ || !without_text || !press_.held_before || press_.engine_committed()) return false;
  press_.kept = true;
  return true;
}

void HeldComposition::press_ended(bool reached_page) {
  pressing_ = false;
  const Press press = std::exchange(press_, {});
  if (in_doubt_) return;
  if (press.kept) {
    in_doubt_ = true;
    kept_ = press.kind;
    return;
  }
  const bool engine_committed = press.engine_committed();
  // A modifier with no commit leaves the held letters alone.
  if (press.kind == Key::modifier && !engine_committed) return;
  if (press.character == 0 || press.other_commit) {
    if (reached_page || engine_committed) keys_.clear();
    return;
  }
  // Holding "ni", a typed 'h' that comes back as a single "h" commit looks like the fallback,
  // because a live engine holding letters takes the key itself; two own commits always do.
  const bool like_fallback = press.own_commits > 1 || (press.own_commits == 1 && press.held_before) ||
                             (press.own_commits == 0 && reached_page);
  if (like_fallback) {
    in_doubt_ = true;
    fallback_on_page_ = press.own_commits;
  } else if (reached_page || engine_committed) {
    keys_.clear();
  }
}

bool HeldComposition::commit_to_come(bool still_shows) {
  if (still_shows) return holds_letters();
  // Once the module stops showing the composition, the page keeps it; while in doubt, keys_ stays
  // for take.
  if (!in_doubt_) keys_.clear();
  return false;
}

bool HeldComposition::engine_alive() {
  if (!std::exchange(in_doubt_, false)) return false;
  fallback_on_page_ = 0;
  const std::optional<Key> kept = std::exchange(kept_, std::nullopt);
  // A live engine leaves its composition unchanged for a shortcut, so only a shortcut keeps the
  // letters.
  if (kept != Key::shortcut) keys_.clear();
  return kept.has_value();
}

HeldComposition::Lost HeldComposition::take() {
  pressing_ = false;
  press_ = {};
  in_doubt_ = false;
  const std::optional<Key> kept = std::exchange(kept_, std::nullopt);
  return {.fallback_characters = std::exchange(fallback_on_page_, 0),
          .keys = std::exchange(keys_, {}),
          .kept_goes_on = kept == Key::shortcut};
}

}  // namespace penwick::platform::gui
