// Carrying work from a pool thread to the main thread and waiting for its
// answer. A wait never outlives the window: when the loop ends, every call
// still waiting is abandoned and answers `abandoned_text`, so no pool thread
// is left blocked on a dialog or pop-up that will never answer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/gui/main_loop.hpp"

namespace penwick::main {

class MainThreadCalls {
 public:
  // Runs `start(done)` on the main thread; `start` (or something it set up)
  // calls `done` once, on any thread. Blocks until then and answers what
  // `done` was given, or `abandoned_text` when the loop ended first.
  template <typename T>
  [[nodiscard]] std::expected<T, std::string> call(std::function<void(std::function<void(T)>)> start,
                                                   const std::string& abandoned_text);

  // Answers every waiting call with its abandoned text; later calls answer
  // at once. Called when the loop has ended.
  void abandon_all();

 private:
  template <typename T>
  struct Pending {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<T> value;
    bool abandoned = false;
  };

  std::mutex mutex_;
  bool closed_ = false;
  std::uint64_t next_id_ = 0;
  std::map<std::uint64_t, std::function<void()>> abandoners_;
};

template <typename T>
std::expected<T, std::string> MainThreadCalls::call(std::function<void(std::function<void(T)>)> start,
                                                    const std::string& abandoned_text) {
  auto pending = std::make_shared<Pending<T>>();
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return std::unexpected(abandoned_text);
    id = next_id_++;
    abandoners_.emplace(id, [pending] {
      std::lock_guard inner(pending->mutex);
      pending->abandoned = true;
      pending->ready.notify_all();
    });
  }
  auto done = [pending](T value) {
    std::lock_guard lock(pending->mutex);
    if (pending->value || pending->abandoned) return;
    pending->value.emplace(std::move(value));
    pending->ready.notify_all();
  };
  platform::gui::run_on_main([start = std::move(start), done = std::move(done)] { start(done); });
  std::unique_lock lock(pending->mutex);
  pending->ready.wait(lock, [&] { return pending->value.has_value() || pending->abandoned; });
  {
    std::lock_guard registry(mutex_);
    abandoners_.erase(id);
  }
  if (!pending->value) return std::unexpected(abandoned_text);
  return std::move(*pending->value);
}

inline void MainThreadCalls::abandon_all() {
  std::map<std::uint64_t, std::function<void()>> waiting;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waiting.swap(abandoners_);
  }
  for (auto& [id, abandon] : waiting) abandon();
}

}  // namespace penwick::main
