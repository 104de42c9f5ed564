/*
 * Replays timed events against ExitRequests. For each close request, ExitRequests decides whether
 * to ask the page or end at once. Later looks decide whether to ask the writer, take the question
 * back, or end. Each case runs against one start time, and every event carries an offset from it,
 * so no real time passes in the test. After a request that hands the close to the page, the test
 * looks at once, as the window does, and checks that result too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "main/exit_requests.hpp"

namespace penwick::main {
namespace {

using namespace std::chrono_literals;
using Step = ExitRequests::Step;
using Look = ExitRequests::Look;

// A page is alive or gone, and separately counted responsive or not.
constexpr ExitRequests::Page answering{.alive = true, .responsive = true};
constexpr ExitRequests::Page stuck{.alive = true, .responsive = false};
constexpr ExitRequests::Page gone{.alive = false, .responsive = false};

// One moment of a run, and what the window must do then: something heard
// from the page; a request, with what it does and what the look right after
// it finds; a look; the writer choosing to wait.
struct Event {
  // page is used only by request and look events. step is what a request must return. look is what
  // a look event must find, or what the look right after a request must find.
  enum class Kind { heard, request, look, wait } kind;
  std::chrono::milliseconds at;
  ExitRequests::Page page{};
  // Defaults to asking the page; ending_request expects end_now instead.
  Step step = Step::ask_page;
  Look look = Look::nothing;
};

Event heard(std::chrono::milliseconds at) { return {.kind = Event::Kind::heard, .at = at}; }
Event request(std::chrono::milliseconds at, ExitRequests::Page page, Look then = Look::nothing) {
  return {.kind = Event::Kind::request, .at = at, .page = page, .look = then};
}
Event ending_request(std::chrono::milliseconds at, ExitRequests::Page page) {
  return {.kind = Event::Kind::request, .at = at, .page = page, .step = Step::end_now};
}
Event look(std::chrono::milliseconds at, ExitRequests::Page page, Look found) {
  return {.kind = Event::Kind::look, .at = at, .page = page, .look = found};
}
Event wait(std::chrono::milliseconds at) { return {.kind = Event::Kind::wait, .at = at}; }

// The question put after two requests to a page stuck from the start.
std::vector<Event> asked_at_ten_seconds(std::vector<Event> after) {
  // The writer is asked at 10 s, ten seconds after the first request, not after the second.
  std::vector<Event> events{request(0ms, stuck), request(1'000ms, stuck), look(10'000ms, stuck, Look::ask_writer)};
  events.insert(events.end(), after.begin(), after.end());
  return events;
}

// As the cases show, the writer is asked only when there were at least two requests, the page is
// alive and stuck, and ten seconds have passed since the latest of: the first request, a sign
// heard, a look finding the page answering, or the writer waiting. Example: a request at 0, heard
// at 8000 and a request at 9000 give the question at 18000. A request made after waiting, with no
// sign since, asks at once. A page found gone at a look ends the program.
TEST(ExitRequests, ThePageIsAskedAgainAndTheWriterOnlyWhenARepeatedRequestMeetsALongSilence) {
  const struct {
    const char* name;
    std::vector<Event> events;
  } cases[] = {
      {"any number of requests at once ask an answering page, and never the writer",
       {request(0ms, answering), request(0ms, answering), request(50ms, answering),
        look(60'000ms, answering, Look::nothing)}},
      {"an answering page is asked again hours later, after a save failed",
       {request(0ms, answering), request(7'200'000ms, answering)}},
      {"no page alive: the first request ends", {ending_request(0ms, gone)}},
      {"a single request never asks the writer, however long the page is stuck",
       {request(0ms, stuck), look(60'000ms, stuck, Look::nothing)}},
      {"a repeated request asks the writer once the page has been stuck and silent ten seconds since the first",
       {request(0ms, stuck), request(1'000ms, stuck), look(9'500ms, stuck, Look::nothing),
        look(10'000ms, stuck, Look::ask_writer), look(11'000ms, stuck, Look::nothing),
        request(12'000ms, stuck, Look::nothing)}},
      {"silent, yet counted answering by WebKit: the writer is not asked",
       {request(0ms, answering), request(1'000ms, stuck), look(9'000ms, answering, Look::nothing),
        look(18'000ms, stuck, Look::nothing), look(19'000ms, stuck, Look::ask_writer)}},
      {"the quit's progress keeps the page's turn",
       {request(0ms, stuck), heard(8'000ms), request(9'000ms, stuck), look(17'900ms, stuck, Look::nothing),
        look(18'000ms, stuck, Look::ask_writer)}},
      {"a page idle long before the first request still gets its ten seconds",
       {heard(0ms), request(600'000ms, stuck), request(601'000ms, stuck), look(609'000ms, stuck, Look::nothing),
        look(610'000ms, stuck, Look::ask_writer)}},
      {"a sign from the page takes the question, and the silence counts anew",
       asked_at_ten_seconds({heard(12'000ms), look(12'500ms, stuck, Look::take_question),
                             look(21'900ms, stuck, Look::nothing), look(22'000ms, stuck, Look::ask_writer)})},
      {"WebKit counting the page answering again takes the question",
       asked_at_ten_seconds({look(11'000ms, answering, Look::take_question), look(20'000ms, stuck, Look::nothing)})},
      {"waiting gives the page another ten seconds",
       asked_at_ten_seconds({wait(15'000ms), look(24'900ms, stuck, Look::nothing),
                             look(25'000ms, stuck, Look::ask_writer)})},
      {"a request after waiting, the page still silent, asks at once",
       asked_at_ten_seconds({wait(12'000ms), request(13'000ms, stuck, Look::ask_writer)})},
      {"a request after waiting, the page heard meanwhile, does not",
       asked_at_ten_seconds({wait(12'000ms), heard(12'500ms), request(13'000ms, stuck, Look::nothing),
                             look(22'400ms, stuck, Look::nothing), look(22'500ms, stuck, Look::ask_writer)})},
      {"the page's process gone while the question is up ends",
       asked_at_ten_seconds({look(11'000ms, gone, Look::end_now)})},
      {"the page's process gone before the question ends", {request(0ms, stuck), request(1'000ms, stuck),
                                                            look(2'000ms, gone, Look::end_now)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExitRequests requests;
    // Times are passed in, not read from the clock, so the steps take no real time.
    const auto start = ExitRequests::Clock::now();
    for (const Event& event : c.events) {
      SCOPED_TRACE(event.at.count());
      const auto now = start + event.at;
      switch (event.kind) {
        case Event::Kind::heard: requests.heard_from_page(now); break;
        case Event::Kind::request: {
          const Step step = requests.request(event.page, now);
          EXPECT_EQ(step, event.step);
          // A look follows only a request that hands the close to the page.
          if (step == Step::ask_page) {
            EXPECT_EQ(requests.look(event.page, now), event.look);
          }
          break;
        }
        case Event::Kind::look: EXPECT_EQ(requests.look(event.page, now), event.look); break;
        case Event::Kind::wait: requests.writer_waits(now); break;
      }
    }
  }
}

}  // namespace
}  // namespace penwick::main
