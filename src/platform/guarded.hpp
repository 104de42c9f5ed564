// A value behind a mutex that stays poisoned once a holder failed inside.
// A task that throws while it holds the lock may have left the value half
// changed; every later lock() then fails with the lock error text for the life
// of the object, so no command works on state that nobody can vouch for.
#pragma once

#include <exception>
#include <expected>
#include <mutex>
#include <string>
#include <utility>

#include "errors/errors.hpp"

namespace penwick::platform {

template <typename T>
class Guarded {
 public:
  // Access to the value while the lock is held. Destroyed during stack
  // unwinding (an exception raised after it was taken is still in flight), it
  // poisons its Guarded before releasing the lock.
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          exceptions_at_start_(other.exceptions_at_start_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    ~Guard() {
      if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_at_start_) owner_->poisoned_ = true;
    }

    [[nodiscard]] T& operator*() const noexcept { return owner_->value_; }
    [[nodiscard]] T* operator->() const noexcept { return &owner_->value_; }

   private:
    friend class Guarded;
    Guard(Guarded& owner, std::unique_lock<std::mutex> lock)
        : owner_(&owner), lock_(std::move(lock)), exceptions_at_start_(std::uncaught_exceptions()) {}

    Guarded* owner_;  // null once moved from
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_start_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Waits for the lock. When an earlier holder failed inside, releases it at
  // once without touching the value and fails with "poisoned lock: another
  // task failed inside".
  [[nodiscard]] std::expected<Guard, std::string> lock() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (poisoned_) return std::unexpected(errors::lock_error_text());
    return Guard(*this, std::move(lock));
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // only read and written under mutex_
  T value_{};
};

}  // namespace penwick::platform
