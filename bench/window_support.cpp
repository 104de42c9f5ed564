/*
 * Helpers for window benchmarks that drive a running program through its page (scripts run with
 * `AppRun`), type real keys through an X screen and time how long each key takes to reach the page
 * and to be painted. `time_typing` follows one fixed order: install the key watcher, measure the
 * watched area, hide carets, calibrate the page clock, send the keys, wait for the page to see
 * them, read back keydown and save times, then pair each key with its keydown and first paint.
 * Times are kept in the bench's milliseconds, with page times moved over through a `PageClock`.
 * `FileWatch` polls a file on its own thread and records each version it sees. Every failure is
 * thrown as a `Stop` with a description.
 */
#include "window_support.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <thread>

#include "json/reader.hpp"
#include "support/test_support.hpp"

namespace penwick::bench {

// Runs the script on the page. On failure the message carries the first 600 characters of the
// script, so a failing generated script can be recognised.
std::string page(e2e::AppRun& app, std::string_view body, std::chrono::milliseconds limit) {
  auto answer = app.try_eval(body, limit);
  if (!answer) throw Stop(answer.error() + "\nin: " + std::string(body.substr(0, 600)));
  return *answer;
}

// Same as `page`, but the answer must be JSON; up to 200 characters of a bad answer go into the
// message.
json::Value page_value(e2e::AppRun& app, std::string_view body, std::chrono::milliseconds limit) {
  const std::string text = page(app, body, limit);
  auto parsed = json::parse_json(text);
  if (!parsed) throw Stop("the page answered no JSON (" + parsed.error() + "): " + text.substr(0, 200));
  return std::move(*parsed);
}

// Polls the expression until it holds or `limit` passes. The message notes whether the program has
// ended, which tells a crash apart from a slow page.
void wait_for(e2e::AppRun& app, std::string_view expression, std::string_view what, std::chrono::milliseconds limit) {
  if (!app.page_eventually(expression, limit)) {
    throw Stop("waited " + std::to_string(limit.count()) + " ms in vain for " + std::string(what) +
               (app.running() ? "" : " (the program ended)"));
  }
}

// Reads the first three fields of /proc/loadavg. If the file cannot be read, the three strings
// stay empty and only the separators and core count remain.
std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one;
  std::string five;
  std::string fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen + " (1, 5, 15 min) on " + std::to_string(std::thread::hardware_concurrency()) +
         " cores";
}

namespace {

// Every keydown's arrival, whether text went in with it (a typed character,
// or what an input method committed), and the moments saves began: reset at
// each call, installed once.
constexpr std::string_view watch_keys = R"(
  if (!window.benchTyping) {
    window.benchTyping = { keys: [], saves: [] };
    addEventListener('keydown', event =>
      window.benchTyping.keys.push([performance.now(), event.key, event.repeat, event.code, false]), true);
    const put_in = () => {
      const last = window.benchTyping.keys.at(-1);
      if (last) last[4] = true;
    };
    addEventListener('compositionend', put_in, true);
    addEventListener('input', event => { if (!event.isComposing && event.inputType.startsWith('insert')) put_in(); }, true);
    const send = window.fetch;
    window.fetch = (url, options) => {
      if (String(url).endsWith('/save_document')) window.benchTyping.saves.push(performance.now());
      return send(url, options);
    };
  }
  window.benchTyping.keys = [];
  window.benchTyping.saves = [];
  return null;
)";

// A page expression for the recorded keydowns whose key name is exactly `character`, quoted
// through `js_literal`.
std::string keydowns_of(char character) {
  return "window.benchTyping.keys.filter(key => key[1] === " + e2e::js_literal(std::string(1, character)) + ")";
}

// Every key but Shift and the like, by the key on the keyboard: through an
// input method a key's name may be "Process" or "Unidentified".
constexpr std::string_view typed_keydowns = "window.benchTyping.keys.filter(key => !/^(Shift|Control|Alt|Meta)/.test(key[3]))";

// Pairs a position in the typed keys with a position in the list of typed keydowns.
struct Match {
  std::size_t key;
  std::size_t keydown;
};

// Which keydown answers which key of `keys` typed through a Pinyin engine,
// from whether text went in with each keydown: each word's last key commits,
// once. A letter that changes nothing shown (the first candidate stays the
// same) gets no keydown, so within a word the letters are told apart only
// when each had one; otherwise only the first, which opens the composition.
// None when the keydowns do not follow the words.
std::optional<std::vector<Match>> match_words(std::string_view keys, const std::vector<bool>& put_in) {
  // Trace of "ni hao " with text flags F F T F T: at the space (key 2), two updates precede the
  // commit and the word has two letters, so all three are matched, (0,0) (1,1) (2,2). At the
  // second space (key 6), one update and three letters, so only 'h' gets a keydown, (3,3), and the
  // space gets (6,4).
  std::vector<Match> matched;
  // Next unused keydown. `word` is where the current word starts in `keys`.
  std::size_t keydown = 0;
  std::size_t word = 0;
  // Keys after the last word end are never matched, since only a word end triggers matching.
  for (std::size_t key = 0; key < keys.size(); ++key) {
    if (!ends_a_pinyin_word(keys[key])) continue;
    // Counts the keydowns without text before the next one that commits.
    std::size_t updates = 0;
    while (keydown + updates < put_in.size() && !put_in[keydown + updates]) ++updates;
    const std::size_t letters = key - word;
    // Fails if no committing keydown is left, or if more updates than letters arrived.
    if (keydown + updates == put_in.size() || updates > letters) return std::nullopt;
    // When updates and letters differ, only the first letter's keydown is known; with no updates,
    // none is.
    const std::size_t told = updates == letters ? letters : std::min<std::size_t>(updates, 1);
    for (std::size_t letter = 0; letter < told; ++letter) matched.push_back({word + letter, keydown + letter});
    matched.push_back({key, keydown + updates});
    keydown += updates + 1;
    word = key + 1;
  }
  // Keydowns left over after the last word mean the keydowns do not follow the words.
  if (keydown != put_in.size()) return std::nullopt;
  return matched;
}

// Keeps both the editor's drawn cursor and the native caret invisible, so a blinking caret does
// not change the pixels being watched. The id lets `show_carets` remove it.
constexpr std::string_view hide_carets = R"(
  const style = document.createElement('style');
  style.id = 'bench-hidden-carets';
  style.textContent = '.cm-cursorLayer { visibility: hidden !important } * { caret-color: transparent !important }';
  document.head.append(style);
  return null;
)";

// Requires `hide_carets` to have run; otherwise `getElementById` gives null and the script fails.
constexpr std::string_view show_carets = "document.getElementById('bench-hidden-carets').remove(); return null;";

// `box` is [left, top, width, height] in CSS pixels. Each value is scaled by the device pixel
// ratio and rounded, then offset by the window origin, with width and height at least 1. Example:
// [10.4, 20, 300, 0.2] at scale 2 and origin (100, 50) gives x 121, y 90, width 600, height 1.
ScreenArea on_screen(const json::Value& box, const ScreenArea& origin, double scale) {
  const auto at = [&](std::size_t index) { return static_cast<int>(std::lround(box.items()[index].number() * scale)); };
  return {origin.x + at(0), origin.y + at(1), std::max(1, at(2)), std::max(1, at(3))};
}

std::vector<double> numbers(const json::Value& list) {
  std::vector<double> values;
  for (const json::Value& item : list.items()) values.push_back(item.number());
  return values;
}

// Far above the error of the page's clock as read here (under a millisecond).
constexpr double clock_slack_ms = 5;

// Which keys came twice, and when (all times in ms of the bench's clock). The
// n-th keydown answers the n-th key sent until one comes twice: a keydown the
// page marks as a repeat is one, and so is a keydown before its key was sent,
// whose key came twice earlier.
std::string keys_seen_twice(const std::vector<double>& sent, const std::vector<double>& keydowns,
                            const std::vector<bool>& repeats) {
  // Example: keys sent at 0, 50 and 100, keydowns at 2, 30, 52 and 102. At `seen` 1, key 1's
  // keydown at 30 + 5 comes before 50, so key 1 (sent at 0) came twice and `extra` becomes 1. The
  // later keydowns then answer keys 2 and 3 in time.
  std::string found;
  const auto describe = [&](std::size_t key, std::size_t first, std::size_t second, const char* how) {
    char line[240];
    std::snprintf(line, sizeof line, "; key %zu (sent at %.1f) came twice: keydowns at %.1f and %.1f (%s)", key + 1,
                  sent[key], keydowns[first], keydowns[second], how);
    found += line;
  };
  std::size_t extra = 0;
  // `extra` counts the duplicates found so far, so `seen - extra` is the sent key this keydown
  // would answer. The loop stops once that runs past the sent keys.
  for (std::size_t seen = 1; seen < keydowns.size() && seen - extra < sent.size(); ++seen) {
    const std::size_t key = seen - extra;
    // `repeats` comes from the same keydown list as `keydowns`, so both have the same indices.
    if (repeats[seen]) {
      describe(key - 1, seen - 1, seen, "the second a key repeat");
      ++extra;
    } else if (keydowns[seen] + clock_slack_ms < sent[key]) {
      describe(key - 1, seen - 1, seen, "the second before the next key was sent");
      ++extra;
    }
  }
  return found.empty() ? "; no keydown came before its key was sent, none was a key repeat" : found;
}

}  // namespace

// Keeps the sample with the shortest round trip and assumes the page read its clock halfway
// through it. Example: asked at bench 1000 ms, a trip of 0.4 ms and a page answer of 5000.3 give
// an error of 0.2 and an offset of 4000.1.
PageClock read_page_clock(e2e::AppRun& app) {
  PageClock clock;
  for (int sample = 0; sample < 15; ++sample) {
    const auto asked = Clock::now();
    const double page_now = page_value(app, "return performance.now();").number();
    const auto answered = Clock::now();
    const double trip = milliseconds(answered - asked);
    if (trip / 2 < clock.error) {
      clock.error = trip / 2;
      clock.offset = page_now - (clock.bench_ms(asked) + trip / 2);
    }
  }
  return clock;
}

int run_window_bench(const std::function<void()>& body) {
  // Line-buffers stdout so each result line appears at once even when the output is piped.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("load average at start: %s\n", load_average().c_str());
  try {
    body();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "the benchmark stopped: %s\n", failure.what());
    return 1;
  }
  std::printf("load average at end:   %s\n", load_average().c_str());
  return 0;
}

// Takes the values by copy so it can sort them. Position `share * n` is rounded down and clamped
// to the last value. With 10 values the median is the 6th smallest and p95 is the 10th, the
// maximum. An empty list keeps only its count of 0.
Spread spread_of(std::vector<double> values) {
  Spread spread;
  spread.count = values.size();
  if (values.empty()) return spread;
  std::ranges::sort(values);
  const auto at = [&](double share) { return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))]; };
  spread.median = at(0.5);
  spread.p95 = at(0.95);
  spread.max = values.back();
  return spread;
}

// Turns the failed open into a `Stop` carrying the screen's error.
XScreen open_screen() {
  auto screen = XScreen::open();
  if (!screen) throw Stop(screen.error());
  return std::move(*screen);
}

// Turns the failed start into a `Stop` carrying the watch's error.
std::unique_ptr<PaintWatch> watch_paints() {
  auto watch = PaintWatch::start();
  if (!watch) throw Stop(watch.error());
  return std::move(*watch);
}

// Clicks the tree entry, then checks each animation frame until the editor holds the expected
// first line and length and shows a cursor. It waits one frame more so the document is drawn. The
// result is in page milliseconds, from the click.
double open_from_tree(e2e::AppRun& app, std::string_view rel, std::string_view first_line, std::size_t length) {
  return page_value(app, R"(
    const started = performance.now();
    document.querySelector('[data-tree-rel=)" + e2e::js_literal(rel) + R"(]').click();
    await new Promise(resolve => {
      const check = () => {
        const doc = document.querySelector('.cm-content')?.cmTile?.root?.view?.state.doc;
        if (doc?.line(1).text === )" + e2e::js_literal(first_line) + R"( && doc.length === )" + std::to_string(length) + R"( &&
            document.querySelector('.cm-cursor')) resolve();
        else requestAnimationFrame(check);
      };
      check();
    });
    await new Promise(requestAnimationFrame);
    return performance.now() - started;
  )", 120s).number();
}

// Focuses the editor first so ctrl+End reaches it. It then waits until the main selection's head
// sits at the document's length.
void caret_to_end(e2e::AppRun& app) {
  page(app, "document.querySelector('.cm-content').focus(); return null;");
  e2e::press_keys(app, "ctrl+End");
  wait_for(app, "(state => state.selection.main.head === state.doc.length)(document.querySelector('.cm-content').cmTile.root.view.state)",
           "the caret at the end");
}

// The content column, clipped vertically to the scroller's visible height (`clientHeight`, so
// without a horizontal scrollbar). It returns [left, top, width, height] in CSS pixels, as
// `on_screen` expects.
const std::string_view editor_text = R"(
  const column = document.querySelector('.cm-content').getBoundingClientRect();
  const visible = document.querySelector('.cm-scroller');
  const box = visible.getBoundingClientRect();
  const top = Math.max(column.top, box.top), bottom = Math.min(column.bottom, box.top + visible.clientHeight);
  return [column.left, top, column.width, bottom - top];
)";

// Needs the page's pixel ratio and the window's place on the screen to turn page coordinates into
// screen pixels.
ScreenArea area_on_screen(e2e::AppRun& app, XScreen& screen, std::string_view area_body) {
  const double scale = page_value(app, "return devicePixelRatio;").number();
  const auto origin = screen.window_origin(app.window_id());
  if (!origin) throw Stop("the program's window has no place on the screen");
  return on_screen(page_value(app, area_body), *origin, scale);
}

void focus_window(e2e::AppRun& app) { focus_window(app.window_id()); }

// With --sync, xdotool returns once the window is active; its result is ignored.
void focus_window(const std::string& window_id) {
  if (window_id.empty()) throw Stop("the program shows no window");
  static_cast<void>(e2e::run_command("xdotool windowactivate --sync " + window_id));
}

namespace {

// The keys typed are in: every keydown for typed text; through a Pinyin
// engine, the commit of every word.
std::string all_in(std::string_view keys, Typed typed) {
  // Typed text expects one keydown per key; Pinyin expects one keydown that put text in for each
  // word end.
  if (typed == Typed::as_text) return std::string(typed_keydowns) + ".length >= " + std::to_string(keys.size());
  const auto words = std::ranges::count_if(keys, ends_a_pinyin_word);
  return std::string(typed_keydowns) + ".filter(key => key[4]).length >= " + std::to_string(words);
}

std::vector<Match> match(std::string_view keys, Typed typed, const std::vector<double>& sent, const std::vector<double>& keydowns,
                         const json::Value& seen) {
  // `seen` is [times, saves, repeat flags, text flags]; `flags[0]` holds the repeat flags and
  // `flags[1]` the text flags.
  std::vector<bool> flags[2];
  for (std::size_t which : {0, 1}) {
    for (const json::Value& flag : seen.items()[2 + which].items()) flags[which].push_back(flag.boolean());
  }
  if (typed == Typed::through_pinyin) {
    if (auto matched = match_words(keys, flags[1])) return std::move(*matched);
    std::string put_in;
    // Spells the text flags as T or - so the mismatch can be read against the keys.
    for (const bool flag : flags[1]) put_in += flag ? 'T' : '-';
    throw Stop("the keydowns do not follow the words typed: keys \"" + std::string(keys) +
               "\", keydowns with text put in (T) " + put_in);
  }
  // For typed text, any difference in counts fails. `keys_seen_twice` then explains where the
  // extra keydowns lie.
  if (keydowns.size() != sent.size()) {
    throw Stop(std::to_string(sent.size()) + " keys sent but " + std::to_string(keydowns.size()) + " keydowns seen" +
               keys_seen_twice(sent, keydowns, flags[0]));
  }
  std::vector<Match> matched;
  for (std::size_t key = 0; key < sent.size(); ++key) matched.push_back({key, key});
  return matched;
}

}  // namespace

// Each send is planned from the start time plus whole intervals, so a late wake-up does not push
// back the later keys. The recorded times are the ones `screen.type` returns.
std::vector<Clock::time_point> send_keys(XScreen& screen, std::string_view keys, std::chrono::milliseconds interval) {
  std::vector<Clock::time_point> sent;
  auto next = Clock::now();
  for (const char key : keys) {
    std::this_thread::sleep_until(next);
    next += interval;
    sent.push_back(screen.type(key));
  }
  return sent;
}

// Keys taken as ending a Pinyin word. `match_words` and `all_in` expect each to commit once.
bool ends_a_pinyin_word(char key) { return std::string_view(" ,.:;?!\"0123456789").find(key) != std::string_view::npos; }

KeyTimes time_typing(e2e::AppRun& app, XScreen& screen, PaintWatch& paints, std::string_view text, std::string_view keys,
                     Typed typed, std::chrono::milliseconds interval) {
  // Runs first, so the keydown and save lists start empty for this run.
  page(app, watch_keys);
  // Measured before the carets are hidden and before typing starts.
  const ScreenArea area = area_on_screen(app, screen, text);
  page(app, hide_carets);
  const PageClock clock = read_page_clock(app);
  // Paints are asked for from this moment on, so earlier paints are not counted.
  const auto started = Clock::now();
  const std::vector<Clock::time_point> sent_at = send_keys(screen, keys, interval);
  std::vector<double> sent;
  // Send times are kept on the bench clock, the same scale as page times after conversion.
  for (const Clock::time_point at : sent_at) sent.push_back(clock.bench_ms(at));
  if (!app.page_eventually(all_in(keys, typed), 5min)) {
    throw Stop("in 5 min the page saw " +
               page(app, "const typed = " + std::string(typed_keydowns) +
                             "; return `${typed.length} keydowns, ${typed.filter(key => key[4]).length} with text put in, "
                             "the last ones ${JSON.stringify(typed.slice(-8).map(key => key.slice(1)))}`;") +
               " for " + std::to_string(keys.size()) + " keys typed, the last ones \"" +
               std::string(keys.substr(keys.size() - std::min<std::size_t>(keys.size(), 8))) + "\"");
  }
  // The last key's paint comes a frame after its keydown.
  std::this_thread::sleep_for(200ms);
  page(app, show_carets);
  const json::Value seen = page_value(app, "const typed = " + std::string(typed_keydowns) +
                                               "; return [typed.map(key => key[0]), window.benchTyping.saves, "
                                               "typed.map(key => key[2]), typed.map(key => key[4])];");
  std::vector<double> keydowns;
  // Converts keydown times from page milliseconds to bench milliseconds through the calibrated
  // offset.
  for (const double at : numbers(seen.items()[0])) keydowns.push_back(clock.bench_ms(at));
  const auto saves = numbers(seen.items()[1]);
  std::vector<double> painted;
  for (const Clock::time_point at : paints.paints(area, started)) painted.push_back(clock.bench_ms(at));
  KeyTimes times{.saves = saves.size(), .last_sent = sent_at.back()};
  for (const auto [key, keydown_index] : match(keys, typed, sent, keydowns, seen)) {
    const double keydown = keydowns[keydown_index];
    // The first paint at or after the keydown, with `painted` taken to be in ascending order.
    const auto paint = std::ranges::lower_bound(painted, keydown);
    if (paint == painted.end()) throw Stop("key " + std::to_string(key + 1) + " was never painted");
    times.timed.push_back(key);
    times.arrival.push_back(keydown - sent[key]);
    times.handling.push_back(*paint - keydown);
    times.total.push_back(*paint - sent[key]);
    // A key counts as near a save when it was sent within 250 ms after a save began. Example: save
    // at 1000, key sent at 1100, so `since` is 100 and the key counts.
    const bool after_save = std::ranges::any_of(saves, [&](double save) {
      const double since = sent[key] - clock.bench_ms(save);
      return since >= 0 && since < 250;
    });
    if (after_save) times.near_saves.push_back(times.total.back());
  }
  return times;
}

namespace {

// The key count is the number of matched keys, not the number typed.
TypingFigures figures_of(const KeyTimes& times) {
  return {times.arrival.size(), spread_of(times.arrival), spread_of(times.handling), spread_of(times.total),
          spread_of(times.near_saves), times.saves};
}

}  // namespace

TypingFigures type_steadily(e2e::AppRun& app, XScreen& screen, PaintWatch& paints, std::string_view text, std::string_view keys,
                            std::chrono::milliseconds interval) {
  return figures_of(time_typing(app, screen, paints, text, keys, Typed::as_text, interval));
}

void print_typing(const char* label, const TypingFigures& figures) {
  std::printf("%-40s %zu keys: sent to keydown median %5.1f p95 %5.1f max %6.1f ms | keydown to painted median %5.1f p95 "
              "%5.1f ms | sent to painted median %5.1f p95 %5.1f max %6.1f ms | %zu keys within 250 ms after one of %zu saves: "
              "p95 %5.1f ms\n",
              label, figures.keys, figures.arrival.median, figures.arrival.p95, figures.arrival.max, figures.handling.median,
              figures.handling.p95, figures.total.median, figures.total.p95, figures.total.max, figures.near_saves.count,
              figures.saves, figures.near_saves.p95);
}

// For each key, the area is measured again and the screen is captured after a pause. Latency runs
// from the send to the first changed pixel, all on the bench clock. Afterwards the page must have
// seen `count` keydowns of the character, which `watch_keys` had reset.
Spread key_to_pixels(e2e::AppRun& app, XScreen& screen, char character, int count, std::string_view area_body) {
  page(app, watch_keys);
  page(app, hide_carets);
  std::vector<double> latencies;
  for (int key = 0; key < count; ++key) {
    const ScreenArea area = area_on_screen(app, screen, area_body);
    // A pause as between a writer's words: the previous key's frames are drawn.
    std::this_thread::sleep_for(150ms);
    const auto before = screen.pixels(area);
    const auto sent = screen.type(character);
    const auto changed = screen.first_change(area, before, 5s);
    if (!changed) throw Stop("key " + std::to_string(key + 1) + " changed no pixel of the watched area in 5 s");
    latencies.push_back(milliseconds(*changed - sent));
  }
  wait_for(app, keydowns_of(character) + ".length >= " + std::to_string(count), std::to_string(count) + " keydowns");
  page(app, show_carets);
  return spread_of(latencies);
}

// The thread starts in the initializer list, so `watch` may use `file_` and the other members at
// once. This holds only if they are declared before `reader_`, since members are built in
// declaration order.
FileWatch::FileWatch(std::filesystem::path file) : file_(std::move(file)), reader_([this] { watch(); }) {}

FileWatch::~FileWatch() {
  // `watch` sees `stop_` after at most one 2 ms pause, so the join is short.
  stop_ = true;
  reader_.join();
}

// A new inode, size or modification time is a new version.
void FileWatch::watch() {
  // Starts zeroed so the first successful stat records a version.
  struct stat last {};
  while (!stop_) {
    struct stat now {};
    // A failed stat, such as for a missing file, is skipped and tried again on the next pass.
    if (::stat(file_.c_str(), &now) == 0 &&
        (now.st_ino != last.st_ino || now.st_size != last.st_size || now.st_mtim.tv_sec != last.st_mtim.tv_sec ||
         now.st_mtim.tv_nsec != last.st_mtim.tv_nsec)) {
      // The time is taken before reading, so it marks when the change was noticed.
      const auto seen = Clock::now();
      std::string bytes = penwick::testing::read_bytes(file_);
      const std::lock_guard lock(mutex_);
      versions_.push_back({seen, std::move(bytes)});
      last = now;
    }
    // Polling every 2 ms makes `seen` up to about 2 ms later than the write.
    std::this_thread::sleep_for(2ms);
  }
}

// Versions are appended in the order seen, so the first match is the earliest version holding
// exactly these bytes.
std::optional<Clock::time_point> FileWatch::first_holding(std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  const auto found = std::ranges::find(versions_, bytes, &Version::bytes);
  if (found == versions_.end()) return std::nullopt;
  return found->seen;
}

}  // namespace penwick::bench
