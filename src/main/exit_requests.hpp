// Exit requests without a code (SIGTERM, SIGINT, SIGHUP, the window's close
// request, Quit and Ctrl+Q): each one asks the page to quit, also after a
// quit whose save failed kept the window open.
// Only a request that closely follows the previous one ends the process at
// once: the escape from a page that no longer answers, which would otherwise
// keep the process alive for ever. A request hours later must never end it,
// since the window may hold text typed since a failed save.
#pragma once

#include <chrono>
#include <optional>

namespace penwick::main {

class ExitRequests {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration repeat_window = std::chrono::seconds(3);

  // Records a request made at `now`; true when it came within
  // `repeat_window` of the previous one.
  [[nodiscard]] bool ends_at_once(Clock::time_point now);

 private:
  std::optional<Clock::time_point> previous_;
};

}  // namespace penwick::main
