#include "platform/gui/input_order.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

namespace penwick::platform::gui {

InputOrder::InputOrder(SendMarker send_marker, Later later, BehindHeldInput behind_held_input)
    : send_marker_(std::move(send_marker)), later_(std::move(later)), behind_held_input_(std::move(behind_held_input)) {}

void InputOrder::input(Input kind, Step pass, Spot spot, bool moves_focus) {
  switch (kind) {
    case Input::handed_back: return pass_handed_back(std::move(pass));
    case Input::press: return arrive({true, false, std::move(pass), {}, Button::press, spot});
    case Input::release: return arrive({false, false, std::move(pass), {}, Button::release, spot});
    case Input::engine_key: return arrive({false, true, std::move(pass), later_, {}, {}, moves_focus});
    case Input::key: return arrive({false, true, std::move(pass), {}, {}, {}, moves_focus});
    case Input::focus: return arrive({.needs_settled_keys = false, .is_key = false, .step = std::move(pass), .follows_answers = true});
    case Input::other: return arrive({false, false, std::move(pass)});
  }
}

// The composition ends once the keys before it have reached the page: the
// engine's commit travels to the page apart from the keys, and would
// overtake those still on their way. What follows goes the same way as the
// commit, behind it.
void InputOrder::end_composition(Answered end) {
  enter({true, false, [] {}, std::move(end)});
}

// The key it continues was passed before anything now waiting, so it goes on
// at once; the markers already on their way may come back before it, so only
// a new one sent behind it releases.
void InputOrder::pass_handed_back(Step pass) {
  keys_unsettled_ = true;
  run_step(pass);
  if (awaited_.empty()) return;
  awaited_.clear();
  if (!send_next_marker()) release();
}

void InputOrder::after_input(Step action) { enter({true, false, std::move(action)}); }

// What a step of the order sets off (a shortcut's command, from its key)
// goes on from that step: the input held before the order meanwhile was
// typed after it. Behind that input, an undo pressed in a composition would
// take back the word committed after it.
void InputOrder::enter(Waiting item) {
  if (running_step_) return arrive(std::move(item));
  behind_held_input_([this, item = std::move(item)]() mutable { arrive(std::move(item)); });
}

void InputOrder::run_step(const Step& step) {
  const bool outer = std::exchange(running_step_, true);
  step();
  running_step_ = outer;
}

void InputOrder::focus_takes_typing(bool takes) { focus_takes_typing_ = takes; }

void InputOrder::arrive(Waiting item) {
  if (replaying_) {
    // Set off by the step being replayed (a shortcut's command from its key): it comes next.
    set_off_.push_back(std::move(item));
    return;
  }
  if (!awaited_.empty() || !waiting_.empty() || waits(item)) {
    waiting_.push_back(std::move(item));
    return;
  }
  if (must_wait(item)) {
    waiting_.push_front(std::move(item));
    return;
  }
  run(item);
}

// Sends a marker when `item` must not overtake keys still on their way.
bool InputOrder::must_wait(const Waiting& item) {
  if (!needs_settled_keys(item) || !keys_unsettled_) return false;
  if (!send_next_marker()) {
    keys_unsettled_ = false;  // no page: nothing to overtake
    return false;
  }
  return true;
}

// A key the page's focus may meet out of a text, or right behind a key that
// may move it, waits for those before it: one of them may move the focus
// into a text, where the input method works for the key, or out of one, and
// the page reports the marker once the focus moved is known to the web view
// (input_markers.ts).
bool InputOrder::needs_settled_keys(const Waiting& item) const {
  return item.needs_settled_keys || (item.is_key && (!focus_takes_typing_ || focus_may_move_));
}

// Moves and scrolls may pass the engine's answer to a key; what the page
// must see after it may not, nor a change of the focus the engine works in.
bool InputOrder::waits_for_answer(const Waiting& item) const {
  return answers_pending_ > 0 && (item.is_key || item.needs_settled_keys || item.follows_answers);
}

// Moves, scrolls, releases and further presses travel behind a press on its
// own queue; keys and actions would overtake it, and a release awaited.
bool InputOrder::waits_for_button(const Waiting& item) const {
  return !item.button && (item.is_key || item.needs_settled_keys) && std::ranges::any_of(unseen_, &Unseen::awaited);
}

bool InputOrder::send_next_marker() {
  const unsigned mark = next_mark_;
  if (!send_marker_(mark)) return false;
  next_mark_ = (next_mark_ + 1) % marks;
  awaited_.push_back(mark);
  return true;
}

void InputOrder::run(Waiting& item) {
  if (item.is_key) keys_unsettled_ = true;
  if (item.moves_focus) focus_may_move_ = true;
  if (item.button) unseen_.push_back({*item.button, item.spot, item.button == Button::press || !focus_takes_typing_});
  run_step(item.step);
  if (item.answered) await_answer(item);
}

// An answer that comes at once lets the replay under way go on by itself.
void InputOrder::await_answer(const Waiting& item) {
  ++answers_pending_;
  item.answered([this, answered = std::make_shared<bool>(false)] {
    if (std::exchange(*answered, true)) return;
    --answers_pending_;
    if (answers_pending_ == 0 && !replaying_) replay(Replay::until_a_marker);
  });
}

void InputOrder::marker_arrived(unsigned mark) {
  if (std::ranges::find(awaited_, mark) == awaited_.end()) return;
  awaited_.clear();
  keys_unsettled_ = false;
  focus_may_move_ = false;
  replay(Replay::until_a_marker);
}

void InputOrder::ask_again(unsigned mark) {
  if (awaited_.empty() || awaited_.back() != mark) return;
  static_cast<void>(send_next_marker());  // no page: its end releases what waits
}

void InputOrder::press_seen(Spot spot) { seen(Button::press, spot); }

void InputOrder::release_seen(Spot spot) { seen(Button::release, spot); }

// A pixel either way: the page may round where the window does not. Every
// release is noted, awaited or not, as the page reports each: the report of
// one not awaited must not see a later one at the same spot.
void InputOrder::seen(Button button, Spot spot) {
  const auto found = std::ranges::find_if(unseen_, [button, spot](const Unseen& passed) {
    return passed.button == button && std::abs(passed.spot.x - spot.x) <= 1 && std::abs(passed.spot.y - spot.y) <= 1;
  });
  if (found == unseen_.end()) return;
  unseen_.erase(unseen_.begin(), std::next(found));
  replay(Replay::until_a_marker);
}

void InputOrder::give_up_buttons() {
  unseen_.clear();
  replay(Replay::until_a_marker);
}

// A page that loads anew reports its focus once it can.
void InputOrder::release() {
  awaited_.clear();
  unseen_.clear();
  keys_unsettled_ = false;
  focus_takes_typing_ = true;
  focus_may_move_ = false;
  replay(Replay::everything);
}

void InputOrder::replay(Replay how) {
  replaying_ = true;
  while (awaited_.empty() && !waiting_.empty() && !waits(waiting_.front())) {
    Waiting item = std::move(waiting_.front());
    waiting_.pop_front();
    if (how == Replay::until_a_marker && must_wait(item)) {
      waiting_.push_front(std::move(item));
      break;
    }
    run(item);
    waiting_.insert(waiting_.begin(), std::make_move_iterator(set_off_.begin()), std::make_move_iterator(set_off_.end()));
    set_off_.clear();
  }
  replaying_ = false;
}

}  // namespace penwick::platform::gui
