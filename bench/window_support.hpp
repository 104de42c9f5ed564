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
//   for a key's paint;
// - a file watched for the moment it first holds a text (a save landing),
//   and busy loops for a machine loaded on purpose (busy_machine.hpp).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "busy_machine.hpp"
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

// Runs a benchmark's `body`: line-buffered output, the load average before
// and after, and exit code 1 with the reason when a step failed.
int run_window_bench(const std::function<void()>& body);
// The machine's load averages and its cores, as printed beside the figures.
std::string load_average();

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

// The times of the keys typed that could be told apart on the page, in
// milliseconds, in the order typed.
struct KeyTimes {
  std::vector<std::size_t> timed;  // which keys, as indices into those typed
  std::vector<double> arrival;     // key sent until its keydown reaches the page
  std::vector<double> handling;    // keydown until the first paint of the text after it
  std::vector<double> total;       // key sent until that paint
  std::vector<double> near_saves;  // total, for keys sent within 250 ms after a save began
  std::size_t saves = 0;           // saves that began during the run
  Clock::time_point last_sent;     // when the last key left
};

struct TypingFigures {
  std::size_t keys = 0;
  Spread arrival;
  Spread handling;
  Spread total;
  Spread near_saves;
  std::size_t saves = 0;
};

enum class Typed {
  as_text,         // each key types its character: every key is timed
  through_pinyin,  // Pinyin through an input method: a letter that changes nothing shown is not timed
};

// Whether `key` ends a word typed in Pinyin, and the composition with it: a
// space (the first candidate), a number (another one), a punctuation mark.
[[nodiscard]] bool ends_a_pinyin_word(char key);

// Sends `keys` (printable ASCII) to whatever has the keyboard focus, one key
// every `interval`; the moment each key left.
std::vector<Clock::time_point> send_keys(XScreen& screen, std::string_view keys, std::chrono::milliseconds interval = 60ms);

// Types `keys` (printable ASCII) into whatever has the keyboard focus in the
// window, one key every `interval`; `text` is where the typed text shows
// (`area_body` as for key_to_pixels). Keys are matched with the page's
// keydowns in order, Shift and the like left out. Stops when a key never
// arrives or is never painted. Through Pinyin, `keys` must end a word.
KeyTimes time_typing(e2e::AppRun& app, XScreen& screen, PaintWatch& paints, std::string_view text, std::string_view keys,
                     Typed typed, std::chrono::milliseconds interval = 60ms);
TypingFigures type_steadily(e2e::AppRun& app, XScreen& screen, PaintWatch& paints, std::string_view text, std::string_view keys,
                            std::chrono::milliseconds interval = 60ms);
void print_typing(const char* label, const TypingFigures& figures);

// Types `count` single keys of `character` with a pause before each, each
// timed from its sending to the first changed pixel of the area that
// `area_body` (a page function) answers just before it, as [x, y, width,
// height] in page pixels. Returns once every key has reached the page, so
// that nothing done next by script can take a key's place.
Spread key_to_pixels(e2e::AppRun& app, XScreen& screen, char character, int count, std::string_view area_body);

// Opens the document `rel` by a click on its row in the library tree; the
// milliseconds until the editor holds its text (`first_line` first, `length`
// UTF-16 units in all) and shows the caret.
double open_from_tree(e2e::AppRun& app, std::string_view rel, std::string_view first_line, std::size_t length);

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
// The same for the window `window_id` (as xdotool prints it).
void focus_window(const std::string& window_id);

// A file's contents as they change, read on a thread of its own every
// couple of milliseconds from construction to destruction, each version with
// the moment it was first seen: a save replaces the file whole.
class FileWatch {
 public:
  explicit FileWatch(std::filesystem::path file);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // The first moment the file was seen holding `bytes`; none when it has not.
  [[nodiscard]] std::optional<Clock::time_point> first_holding(std::string_view bytes);

 private:
  void watch();

  struct Version {
    Clock::time_point seen;
    std::string bytes;
  };
  std::filesystem::path file_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Version> versions_;
  std::thread reader_;
};


}  // namespace penwick::bench
