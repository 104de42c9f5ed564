#include "platform/gui/engine_gate.hpp"

#include <algorithm>
#include <utility>

namespace penwick::platform::gui {

EngineGate::EngineGate(Ask ask, Later later) : ask_(std::move(ask)), later_(std::move(later)) {}

// Each key asks as it comes, while the questions before it are still out:
// a release typed right behind its press needs no second round trip after
// the first. While the window has given up on a daemon that does not
// answer, one question at a time is enough to find it again.
void EngineGate::key(PassKey pass) {
  waiting_.push_back({.is_key = true, .pass = std::move(pass)});
  if (!given_up_ || !questions_out()) ask();
  go_on();
}

void EngineGate::other(Step step) {
  if (waiting_.empty() && !turn_pending_ && !passing_ && !doubting_) return step();
  waiting_.push_back({.is_key = false, .step = std::move(step)});
}

// The question covers every key waiting without one.
void EngineGate::ask() {
  ++sent_;
  for (Waiting& item : waiting_) {
    if (item.is_key && item.question == 0) item.question = sent_;
  }
  ask_(sent_);
}

void EngineGate::alive(Question question) { answered(Route::engine, question); }

void EngineGate::gone(Question question) { answered(Route::plain, question); }

void EngineGate::gone() { gone(sent_); }

// The keys the question covered, and those of the questions before it,
// take their route; a key that came while the window had given up asks now.
// An answer to a question from before the last doubt routes nothing.
void EngineGate::answered(Route route, Question question) {
  heard_through_ = std::max(heard_through_, question);
  if (stale(question)) return;
  doubting_ = false;
  given_up_ = false;
  bool unasked = false;
  for (Waiting& item : waiting_) {
    if (item.question != 0 && item.question <= question && !item.answer) item.answer = route;
    unasked = unasked || (item.is_key && item.question == 0);
  }
  if (unasked) ask();
  go_on();
}

void EngineGate::overdue() {
  if (!questions_out()) return;
  doubting_ = false;
  given_up_ = true;
  go_on();
}

// The answers to the questions out tell nothing of the daemon since: the
// waiting keys ask anew.
void EngineGate::doubt() {
  doubting_ = true;
  stale_through_ = sent_;
  for (Waiting& item : waiting_) {
    item.question = 0;
    item.answer.reset();
  }
  ask();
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
