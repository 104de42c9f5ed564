#include "platform/gui/input_order.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace penwick::platform::gui {

InputOrder::InputOrder(SendMarker send_marker, Later later)
    : send_marker_(std::move(send_marker)), later_(std::move(later)) {}

void InputOrder::input(Input kind, Step pass) {
  if (kind == Input::handed_back) return pass_handed_back(std::move(pass));
  const bool is_key = kind == Input::key || kind == Input::engine_key;
  arrive({kind == Input::press, is_key, kind == Input::engine_key, std::move(pass)});
}

// The key it continues was passed before anything now waiting, so it goes on
// at once; the markers already on their way may come back before it, so only
// a new one sent behind it releases.
void InputOrder::pass_handed_back(Step pass) {
  keys_unsettled_ = true;
  pass();
  if (awaited_.empty()) return;
  awaited_.clear();
  if (!send_next_marker()) release();
}

void InputOrder::after_input(Step action) { arrive({true, false, false, std::move(action)}); }

void InputOrder::arrive(Waiting item) {
  if (replaying_) {
    // Set off by the step being replayed (a shortcut's command from its key): it comes next.
    set_off_.push_back(std::move(item));
    return;
  }
  if (!awaited_.empty() || !waiting_.empty() || waits_for_turn(item)) {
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
  if (!item.needs_settled_keys || !keys_unsettled_) return false;
  if (!send_next_marker()) {
    keys_unsettled_ = false;  // no page: nothing to overtake
    return false;
  }
  return true;
}

// Moves and scrolls may pass the engine's answer to a key; what the page
// must see after it may not.
bool InputOrder::waits_for_turn(const Waiting& item) const {
  return turn_pending_ && (item.is_key || item.needs_settled_keys);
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
  item.step();
  if (!item.to_engine) return;
  turn_pending_ = true;
  later_([this] {
    turn_pending_ = false;
    replay(Replay::until_a_marker);
  });
}

void InputOrder::marker_arrived(unsigned mark) {
  if (std::ranges::find(awaited_, mark) == awaited_.end()) return;
  awaited_.clear();
  keys_unsettled_ = false;
  replay(Replay::until_a_marker);
}

void InputOrder::ask_again(unsigned mark) {
  if (awaited_.empty() || awaited_.back() != mark) return;
  static_cast<void>(send_next_marker());  // no page: its end releases what waits
}

void InputOrder::release() {
  awaited_.clear();
  keys_unsettled_ = false;
  replay(Replay::everything);
}

void InputOrder::replay(Replay how) {
  replaying_ = true;
  while (awaited_.empty() && !waiting_.empty() && !waits_for_turn(waiting_.front())) {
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
