#include <gtest/gtest.h>

#include <vector>

#include "main/exit_requests.hpp"

namespace penwick::main {
namespace {

using namespace std::chrono_literals;
using Step = ExitRequests::Step;

constexpr ExitRequests::Page answering{.alive = true, .responsive = true};
constexpr ExitRequests::Page stuck{.alive = true, .responsive = false};
constexpr ExitRequests::Page gone{.alive = false, .responsive = false};

// One moment of a run: something heard from the page, or a request with
// the page as the window sees it then and what the request must do.
struct Event {
  std::chrono::milliseconds at;
  bool heard = false;
  ExitRequests::Page page{};
  Step step = Step::ask_page;
};

Event heard(std::chrono::milliseconds at) { return {.at = at, .heard = true}; }
Event request(std::chrono::milliseconds at, ExitRequests::Page page, Step step) {
  return {.at = at, .page = page, .step = step};
}

TEST(ExitRequests, AskThePageAgainUnlessNoPageIsAliveOrItHasLongBeenSilent) {
  const struct {
    const char* name;
    std::vector<Event> events;
  } cases[] = {
      {"any number of requests at once ask an answering page",
       {request(0ms, answering, Step::ask_page), request(0ms, answering, Step::ask_page),
        request(50ms, answering, Step::ask_page)}},
      {"an answering page is asked again hours later, after a save failed",
       {request(0ms, answering, Step::ask_page), request(7'200'000ms, answering, Step::ask_page)}},
      {"no page alive: the first request ends",
       {request(0ms, gone, Step::end_now)}},
      {"a page that stopped answering is asked while it has been silent a short while",
       {heard(0ms), request(1'000ms, stuck, Step::ask_page), request(9'000ms, stuck, Step::ask_page)}},
      {"a silent, unresponsive page gives way to a request ten seconds after the first",
       {request(0ms, stuck, Step::ask_page), request(10'000ms, stuck, Step::end_now)}},
      {"the quit's progress keeps the page's turn",
       {request(0ms, stuck, Step::ask_page), heard(8'000ms), request(12'000ms, stuck, Step::ask_page),
        request(18'000ms, stuck, Step::end_now)}},
      {"a page idle long before the first request still gets its ten seconds",
       {heard(0ms), request(600'000ms, stuck, Step::ask_page), request(601'000ms, stuck, Step::ask_page)}},
      {"silent but answering WebKit: asked again",
       {request(0ms, answering, Step::ask_page), request(60'000ms, answering, Step::ask_page)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExitRequests requests;
    const auto start = ExitRequests::Clock::now();
    for (const Event& event : c.events) {
      SCOPED_TRACE(event.at.count());
      if (event.heard) {
        requests.heard_from_page(start + event.at);
      } else {
        EXPECT_EQ(requests.request(event.page, start + event.at), event.step);
      }
    }
  }
}

// After a repeated request the window watches the page: the moment the page
// has been silent and unresponsive long enough, the process ends by itself.
TEST(ExitRequests, ARepeatedRequestIsRememberedUntilThePageGivesUp) {
  const auto start = ExitRequests::Clock::now();
  ExitRequests requests;
  EXPECT_EQ(requests.request(answering, start), Step::ask_page);
  EXPECT_FALSE(requests.repeated());
  EXPECT_FALSE(requests.gives_up(stuck, start + 60s)) << "a single request never ends without the page";
  EXPECT_EQ(requests.request(stuck, start + 1s), Step::ask_page);
  ASSERT_TRUE(requests.repeated());

  EXPECT_FALSE(requests.gives_up(stuck, start + 9s));
  EXPECT_FALSE(requests.gives_up(answering, start + 30s)) << "WebKit hears the page again";
  requests.heard_from_page(start + 5s);
  EXPECT_FALSE(requests.gives_up(stuck, start + 14s));
  EXPECT_TRUE(requests.gives_up(stuck, start + 15s));
  EXPECT_TRUE(requests.gives_up(gone, start + 6s)) << "the page's process died meanwhile";
}

}  // namespace
}  // namespace penwick::main
