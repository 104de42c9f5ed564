#include "platform/gui/engine_gate.hpp"

#include <utility>

namespace penwick::platform::gui {

EngineGate::EngineGate(Ask ask) : ask_(std::move(ask)) {}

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
  release(Route::engine);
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
