/*
 * Keeps one armed slot per Operation behind a mutex. inject_failure and inject_signal set a slot's
 * countdown, and take_injected_failure counts it down on each call of that kind, failing or
 * raising at zero. An atomic flag lets calls skip the lock while nothing is armed.
 */
#include "platform/fault_injection.hpp"

#include <array>
#include <atomic>
#include <csignal>
#include <mutex>

namespace penwick::platform {
namespace {

struct Armed {
  int calls_left = 0;  // 0: not armed
  int error_number = 0;
  int signal_number = 0;  // raised instead of failing the call
};

// The table is sized by the last enumerator, copy, so every Operation must come before it to get a
// slot.
constexpr std::size_t operation_count = static_cast<std::size_t>(Operation::copy) + 1;

std::mutex armed_mutex;
std::array<Armed, operation_count> armed;
// Lets the product's calls skip the mutex while nothing is armed.
std::atomic<bool> anything_armed{false};

}  // namespace

void inject_failure(Operation operation, int nth_call, int error_number) {
  std::lock_guard lock(armed_mutex);
  armed[static_cast<std::size_t>(operation)] = Armed{nth_call, error_number};
  anything_armed = true;
}

void inject_signal(Operation operation, int nth_call, int signal_number) {
  std::lock_guard lock(armed_mutex);
  armed[static_cast<std::size_t>(operation)] = Armed{nth_call, 0, signal_number};
  anything_armed = true;
}

void clear_injected_failures() {
  std::lock_guard lock(armed_mutex);
  armed.fill(Armed{});
  anything_armed = false;
}

std::optional<int> take_injected_failure(Operation operation) {
  if (!anything_armed) return std::nullopt;
  std::lock_guard lock(armed_mutex);
  Armed& slot = armed[static_cast<std::size_t>(operation)];
  if (slot.calls_left == 0) return std::nullopt;
  // With nth_call 2, the first call leaves 1 and goes ahead; the second reaches 0 and fails. The
  // slot then stays at 0, disarmed.
  if (--slot.calls_left > 0) return std::nullopt;
  if (slot.signal_number != 0) {
    std::raise(slot.signal_number);
    // Returning empty lets the call go ahead once the raised signal returns, as after a SIGSTOP is
    // continued.
    return std::nullopt;
  }
  return slot.error_number;
}

}  // namespace penwick::platform
