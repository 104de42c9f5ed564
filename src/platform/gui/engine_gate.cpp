#include "platform/gui/engine_gate.hpp"

#include <utility>

namespace penwick::platform::gui {

EngineGate::EngineGate(Ask ask, Later later) : ask_(std::move(ask)), later_(std::move(later)) {}

void EngineGate::key(PassKey pass) {
  waiting_.push_back({.is_key = true, .pass = std::move(pass)});
  if (!asking_) ask();
  go_on();
}

void EngineGate::other(Step step) {
  if (waiting_.empty() && !turn_pending_ && !passing_ && !doubting_) return step();
  waiting_.push_back({.is_key = false, .step = std::move(step)});
}

// One question covers every key waiting when it is sent.
void EngineGate::ask() {
  asking_ = true;
  for (Waiting& item : waiting_) item.asked_for = true;
  ask_();
}

void EngineGate::alive() {
  asking_ = false;
  if (std::exchange(stale_, false)) return ask();
  answered(Route::engine);
}

// Every key still asks, so that a daemon started anew is found.
void EngineGate::gone() {
  asking_ = false;
  stale_ = false;
  answered(Route::plain);
}

// The keys the question covered take their route; the later ones ask.
void EngineGate::answered(Route route) {
  doubting_ = false;
  given_up_ = false;
  bool unasked = false;
  for (Waiting& item : waiting_) {
    if (item.asked_for && !item.answer) item.answer = route;
    unasked = unasked || (item.is_key && !item.asked_for);
  }
  if (unasked) ask();
  go_on();
}

void EngineGate::overdue() {
  if (!asking_) return;
  doubting_ = false;
  given_up_ = true;
  go_on();
}

void EngineGate::doubt() {
  doubting_ = true;
  for (Waiting& item : waiting_) {
    item.asked_for = false;
    item.answer.reset();
  }
  if (asking_) {
    stale_ = true;
  } else {
    ask();
  }
}

// Steps run at once; a key the daemon vouched for goes to the module, and
// the next item waits for the main loop's turn. A key whose question is
// unanswered waits, unless the window gave up on the daemon.
void EngineGate::go_on() {
  while (!passing_ && !turn_pending_ && !(doubting_ && !given_up_) && !waiting_.empty()) {
    Waiting& front = waiting_.front();
    if (front.is_key && !front.answer && !given_up_) return;
    Waiting item = std::move(front);
    waiting_.pop_front();
    if (item.is_key) {
      pass_key(item);
    } else {
      item.step();
    }
  }
}

// A key passed on may set off more input (a shortcut's command): it queues
// behind what waits, as `passing_` holds the release meanwhile.
void EngineGate::pass_key(Waiting& item) {
  passing_ = true;
  const Route route = item.answer == Route::engine && !given_up_ ? Route::engine : Route::plain;
  item.pass(route);
  passing_ = false;
  if (route == Route::plain) return;
  turn_pending_ = true;
  later_([this] {
    turn_pending_ = false;
    go_on();
  });
}

}  // namespace penwick::platform::gui
