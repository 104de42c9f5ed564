#include "platform/gui/engine_gate.hpp"

#include <utility>

namespace penwick::platform::gui {

EngineGate::EngineGate(Ask ask, Later later) : ask_(std::move(ask)), later_(std::move(later)) {}

void EngineGate::key(PassKey pass) {
  ask_once();
  if (given_up_ && waiting_.empty()) return pass(Route::plain);
  waiting_.push_back({true, std::move(pass), {}});
}

void EngineGate::other(Step step) {
  if (waiting_.empty()) return step();
  waiting_.push_back({false, {}, std::move(step)});
}

void EngineGate::ask_once() {
  if (asking_) return;
  asking_ = true;
  ask_();
}

void EngineGate::alive() {
  asking_ = false;
  given_up_ = false;
  go_on();
}

// One key at a time, the next once the main loop has turned: what the engine
// sent for a key (a commit) so reaches the page before the next key or click.
// An answer that comes while a key is being passed on (a nested main loop)
// leaves the next key to the turn after that one.
void EngineGate::go_on() {
  if (given_up_ || passing_) return;
  while (!waiting_.empty()) {
    Waiting item = std::move(waiting_.front());
    waiting_.pop_front();
    passing_ = true;
    if (item.is_key) {
      item.pass(Route::engine);
    } else {
      item.step();
    }
    passing_ = false;
    if (!item.is_key) continue;
    if (!waiting_.empty()) later_([this] { go_on(); });
    return;
  }
}

void EngineGate::gone() {
  asking_ = false;
  given_up_ = false;
  release(Route::plain);
}

void EngineGate::overdue() {
  if (!asking_) return;
  given_up_ = true;
  release(Route::plain);
}

// A step may bring new input (a shortcut's command): it queues behind what is left.
void EngineGate::release(Route route) {
  std::deque<Waiting> ready;
  ready.swap(waiting_);
  while (!ready.empty()) {
    Waiting item = std::move(ready.front());
    ready.pop_front();
    if (item.is_key) {
      item.pass(route);
    } else {
      item.step();
    }
  }
}

}  // namespace penwick::platform::gui
