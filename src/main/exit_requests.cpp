#include "main/exit_requests.hpp"

namespace penwick::main {

bool ExitRequests::ends_at_once(Clock::time_point now) {
  const bool repeated = previous_ && now - *previous_ <= repeat_window;
  previous_ = now;
  return repeated;
}

}  // namespace penwick::main
