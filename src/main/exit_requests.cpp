#include "main/exit_requests.hpp"

#include <algorithm>

namespace penwick::main {

void ExitRequests::heard_from_page(Clock::time_point now) { last_heard_ = now; }

ExitRequests::Step ExitRequests::request(Page page, Clock::time_point now) {
  ++requests_;
  if (!first_request_) first_request_ = now;
  if (!page.alive || gives_up(page, now)) return Step::end_now;
  return Step::ask_page;
}

// Silence counts from the first request at the earliest: a page that was
// merely idle before it was asked has said nothing because nothing was asked.
bool ExitRequests::gives_up(Page page, Clock::time_point now) const {
  if (!page.alive) return true;
  if (!repeated() || page.responsive) return false;
  const Clock::time_point silent_since = std::max(*first_request_, last_heard_.value_or(*first_request_));
  return now - silent_since >= silence_limit;
}

}  // namespace penwick::main
