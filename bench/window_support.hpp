// What the window benchmarks share:
// - a run that stops at the first failed step with its reason (a figure from
//   a page call that failed or a wait that timed out would be a lie), its
//   window ended with it, its output line-buffered so that it shows as it is
//   printed, and the machine's load printed beside the figures (the machine
//   is shared with other builds);
// - typing as the keyboard types: keys sent through the X server at a steady
//   pace, timed from the moment each left (so a key that waited in a queue
//   counts) to its arrival in the page and to the first paint of the text
//   after it, and single keys timed to the first pixels they change on the
//   screen. Carets are hidden meanwhile, so that their blinking is not taken
//   for a key's paint.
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

inline double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The page's clock (performance.now()) read on the bench's: the offset seen
// by the fastest of several round trips, wrong by at most half of that trip.
struct PageClock {
  Clock::time_point zero = Clock::now();
  double offset = 0;  // page milliseconds minus bench milliseconds since `zero`
  double error = 1e9;

  [[nodiscard]] double bench_ms(double page_ms) const { return page_ms - offset; }
  [[nodiscard]] double bench_ms(Clock::time_point at) const { return milliseconds(at - zero); }
};
PageClock read_page_clock(e2e::AppRun& app);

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
  Spread handling;        // keydown until the first paint of the text after it
  Spread total;           // key sent until that paint
  Spread near_saves;      // total, for keys sent within 250 ms after a save began
  std::size_t saves = 0;  // saves that began during the run
};

// Types `count` times `character` into whatever has the keyboard focus in
// the window, one key every `interval`; `text` is where the typed text shows
// (`area_body` as for key_to_pixels). Stops when a key never arrives or is
// never painted.
TypingFigures type_steadily(e2e::AppRun& app, XScreen& screen, PaintWatch& paints, std::string_view text, char character,
                            int count, std::chrono::milliseconds interval = 60ms);
void print_typing(const char* label, const TypingFigures& figures);

// Types `count` single keys of `character` with a pause before each, each
// timed from its sending to the first changed pixel of the area that
// `area_body` (a page function) answers just before it, as [x, y, width,
// height] in page pixels. Returns once every key has reached the page, so
// that nothing done next by script can take a key's place.
Spread key_to_pixels(e2e::AppRun& app, XScreen& screen, char character, int count, std::string_view area_body);

// Focuses the editor and puts its caret at the end with Ctrl+End, as a
// writer does; returns once the caret is there.
void caret_to_end(e2e::AppRun& app);
// The editor's text as it shows: its column inside the scrolling area,
// without the scroll bar (an `area_body`).
extern const std::string_view editor_text;

// Where the area that `area_body` answers lies on the screen.
ScreenArea area_on_screen(e2e::AppRun& app, XScreen& screen, std::string_view area_body);

// The X screen and its paints, or Stop.
XScreen open_screen();
std::unique_ptr<PaintWatch> watch_paints();
// Gives the program's window the keyboard focus.
void focus_window(e2e::AppRun& app);

}  // namespace penwick::bench
