#include "main/exit_requests.hpp"

#include <algorithm>

namespace penwick::main {

void ExitRequests::heard_from_page(Clock::time_point now) { last_heard_ = now; }

ExitRequests::Step ExitRequests::request(Page page, Clock::time_point now) {
  ++requests_;
  if (!first_request_) first_request_ = now;
  last_request_ = now;
  return page.alive ? Step::ask_page : Step::end_now;
}

// WebKit counting the page's process as answering is a sign of life too.
ExitRequests::Look ExitRequests::look(Page page, Clock::time_point now) {
  if (!page.alive) return Look::end_now;
  if (page.responsive) heard_from_page(now);
  if (asking_) {
    if (!heard_since(*asked_at_)) return Look::nothing;
    asking_ = false;
    return Look::take_question;
  }
  if (!question_due(page, now)) return Look::nothing;
  asking_ = true;
  asked_at_ = now;
  return Look::ask_writer;
}

void ExitRequests::writer_waits(Clock::time_point now) {
  asking_ = false;
  waited_at_ = now;
}

bool ExitRequests::heard_since(Clock::time_point moment) const { return last_heard_ && *last_heard_ >= moment; }

// Silence counts from the first request at the earliest: a page that was
// merely idle before it was asked has said nothing because nothing was
// asked. After the writer chose to wait, it counts from that choice.
bool ExitRequests::question_due(Page page, Clock::time_point now) const {
  if (!repeated() || page.responsive) return false;
  const bool asked_again_while_silent = waited_at_ && *last_request_ > *waited_at_ && !heard_since(*asked_at_);
  if (asked_again_while_silent) return true;
  Clock::time_point silent_since = *first_request_;
  for (const auto& moment : {last_heard_, waited_at_}) {
    if (moment) silent_since = std::max(silent_since, *moment);
  }
  return now - silent_since >= patience;
}

}  // namespace penwick::main
