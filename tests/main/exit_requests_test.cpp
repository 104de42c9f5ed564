#include <gtest/gtest.h>

#include <vector>

#include "main/exit_requests.hpp"

namespace penwick::main {
namespace {

using namespace std::chrono_literals;

// Requests at the given times after the start, and whether each ends the
// process at once: only one within three seconds of the one before it.
TEST(ExitRequests, OnlyARequestRightAfterThePreviousOneEndsAtOnce) {
  const struct {
    const char* name;
    std::vector<std::chrono::milliseconds> times;
    std::vector<bool> ends;
  } cases[] = {
      {"a first request asks the page", {0ms}, {false}},
      {"a second one soon after ends", {0ms, 1'000ms}, {false, true}},
      {"exactly three seconds still counts", {0ms, 3'000ms}, {false, true}},
      {"four seconds later asks again", {0ms, 4'000ms}, {false, false}},
      {"hours later asks again", {0ms, 7'200'000ms}, {false, false}},
      {"measured from the previous request, not the first", {0ms, 4'000ms, 6'000ms}, {false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExitRequests requests;
    const auto start = ExitRequests::Clock::now();
    std::vector<bool> ends;
    for (const auto time : c.times) ends.push_back(requests.ends_at_once(start + time));
    EXPECT_EQ(ends, c.ends);
  }
}

}  // namespace
}  // namespace penwick::main
