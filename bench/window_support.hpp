// What the window benchmarks share:
// - a run that stops at the first failed step with its reason (a figure from
//   a page call that failed or a wait that timed out would be a lie), its
//   window ended with it, its output line-buffered so that it shows as it is
//   printed, and the machine's load printed beside the figures (the machine
//   is shared with other builds);
// - typing as the keyboard types: keys sent through the X server at a steady
//   pace, timed from the moment each left (so a key that waited in a queue
//   counts) to its arrival in the page and to the next frame, and single keys
//   timed to the first pixels they change on the screen.
#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "harness.hpp"
#include "json/value.hpp"
#include "x_screen.hpp"

namespace penwick::bench {

using namespace std::chrono_literals;

// Stops a window benchmark; its text says which step failed and why.
struct Stop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs `body` as an async function in the page; its result, or Stop.
std::string page(e2e::AppRun& app, std::string_view body, std::chrono::milliseconds limit = e2e::page_call_limit);
json::Value page_value(e2e::AppRun& app, std::string_view body, std::chrono::milliseconds limit = e2e::page_call_limit);
// Waits until `expression` holds in the page, or Stop naming `what` was awaited.
void wait_for(e2e::AppRun& app, std::string_view expression, std::string_view what, std::chrono::milliseconds limit = 30s);
// `text` as a JavaScript string literal.
std::string js_string(std::string_view text);

// Runs a benchmark's `body`: line-buffered output, the load average before
// and after, and exit code 1 with the reason when a step failed.
int run_window_bench(void (*body)());

// Median, 95th percentile and maximum of a set of milliseconds.
struct Spread {
  std::size_t count = 0;
  double median = 0;
  double p95 = 0;
  double max = 0;
};
Spread spread_of(std::vector<double> values);

struct TypingFigures {
  std::size_t keys = 0;
  Spread arrival;         // key sent until its keydown reaches the page
  Spread handling;        // keydown until the next frame
  Spread total;           // key sent until the next frame after its keydown
  Spread near_saves;      // total, for keys sent within 250 ms after a save began
  std::size_t saves = 0;  // saves that began during the run
};

// Types `count` times `character` into whatever has the keyboard focus in
// the window, one key every `interval`. Stops when a key never arrives.
TypingFigures type_steadily(e2e::AppRun& app, XScreen& screen, char character, int count,
                            std::chrono::milliseconds interval = 60ms);
void print_typing(const char* label, const TypingFigures& figures);

// Types `count` single keys of `character` with a pause before each, each
// timed from its sending to the first changed pixel of the area that
// `area_body` (a page function) answers just before it, as [x, y, width,
// height] in page pixels. Carets are hidden meanwhile, so that their
// blinking is not taken for the character.
Spread key_to_pixels(e2e::AppRun& app, XScreen& screen, char character, int count, std::string_view area_body);

// The X screen, or Stop.
XScreen open_screen();
// Gives the program's window the keyboard focus.
void focus_window(e2e::AppRun& app);

}  // namespace penwick::bench
