#include "window_support.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <thread>

#include "json/reader.hpp"
#include "json/writer.hpp"

namespace penwick::bench {

std::string page(e2e::AppRun& app, std::string_view body, std::chrono::milliseconds limit) {
  auto answer = app.try_eval(body, limit);
  if (!answer) throw Stop(answer.error() + "\nin: " + std::string(body.substr(0, 600)));
  return *answer;
}

json::Value page_value(e2e::AppRun& app, std::string_view body, std::chrono::milliseconds limit) {
  const std::string text = page(app, body, limit);
  auto parsed = json::parse_json(text);
  if (!parsed) throw Stop("the page answered no JSON (" + parsed.error() + "): " + text.substr(0, 200));
  return std::move(*parsed);
}

void wait_for(e2e::AppRun& app, std::string_view expression, std::string_view what, std::chrono::milliseconds limit) {
  if (!app.page_eventually(expression, limit)) {
    throw Stop("waited " + std::to_string(limit.count()) + " ms in vain for " + std::string(what) +
               (app.running() ? "" : " (the program ended)"));
  }
}

std::string js_string(std::string_view text) {
  std::string literal;
  json::append_quoted(literal, text);
  return literal;
}

namespace {

std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one;
  std::string five;
  std::string fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen + " (1, 5, 15 min) on " + std::to_string(std::thread::hardware_concurrency()) +
         " cores";
}

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The page's clock (performance.now()) read on the bench's: the offset seen
// by the fastest of several round trips, wrong by at most half of that trip.
struct PageClock {
  Clock::time_point zero = Clock::now();
  double offset = 0;  // page milliseconds minus bench milliseconds since `zero`
  double error = 1e9;

  [[nodiscard]] double bench_ms(double page_ms) const { return page_ms - offset; }
  [[nodiscard]] double bench_ms(Clock::time_point at) const { return milliseconds(at - zero); }
};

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

// Every keydown's arrival and the next frame after it, and the moments saves
// began: reset at each call, installed once.
constexpr std::string_view watch_keys = R"(
  if (!window.benchTyping) {
    window.benchTyping = { keys: [], saves: [] };
    addEventListener('keydown', event => {
      const key = [performance.now(), 0, event.key];
      window.benchTyping.keys.push(key);
      requestAnimationFrame(() => { key[1] = performance.now(); });
    }, true);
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

std::vector<double> numbers(const json::Value& list) {
  std::vector<double> values;
  for (const json::Value& item : list.items()) values.push_back(item.number());
  return values;
}

std::vector<double> column(const json::Value& rows, std::size_t index) {
  std::vector<double> values;
  for (const json::Value& row : rows.items()) values.push_back(row.items()[index].number());
  return values;
}

}  // namespace

int run_window_bench(void (*body)()) {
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

XScreen open_screen() {
  auto screen = XScreen::open();
  if (!screen) throw Stop(screen.error());
  return std::move(*screen);
}

void focus_window(e2e::AppRun& app) {
  const std::string window = app.window_id();
  if (window.empty()) throw Stop("the program shows no window");
  static_cast<void>(e2e::run_command("xdotool windowactivate --sync " + window));
}

TypingFigures type_steadily(e2e::AppRun& app, XScreen& screen, char character, int count, std::chrono::milliseconds interval) {
  page(app, watch_keys);
  const PageClock clock = read_page_clock(app);
  std::vector<double> sent;
  auto next = Clock::now();
  for (int key = 0; key < count; ++key, next += interval) {
    std::this_thread::sleep_until(next);
    sent.push_back(clock.bench_ms(screen.type(character)));
  }
  // Only the keys sent here: a key pressed just before may still be on its way.
  const std::string typed = "window.benchTyping.keys.filter(key => key[2] === " + js_string(std::string(1, character)) + ")";
  wait_for(app, typed + ".length >= " + std::to_string(count) + " && " + typed + ".every(key => key[1] > 0)",
           std::to_string(count) + " keydowns and their frames", 5min);
  const json::Value seen = page_value(app, "return [" + typed + ", window.benchTyping.saves];");
  const auto keydowns = column(seen.items()[0], 0);
  const auto frames = column(seen.items()[0], 1);
  const auto saves = numbers(seen.items()[1]);
  if (keydowns.size() != sent.size()) {
    throw Stop(std::to_string(sent.size()) + " keys sent but " + std::to_string(keydowns.size()) + " keydowns seen");
  }
  std::vector<double> arrival;
  std::vector<double> handling;
  std::vector<double> total;
  std::vector<double> near_saves;
  for (std::size_t key = 0; key < sent.size(); ++key) {
    arrival.push_back(clock.bench_ms(keydowns[key]) - sent[key]);
    handling.push_back(frames[key] - keydowns[key]);
    total.push_back(clock.bench_ms(frames[key]) - sent[key]);
    const bool after_save = std::ranges::any_of(saves, [&](double save) {
      const double since = sent[key] - clock.bench_ms(save);
      return since >= 0 && since < 250;
    });
    if (after_save) near_saves.push_back(total.back());
  }
  return {sent.size(), spread_of(arrival), spread_of(handling), spread_of(total), spread_of(near_saves), saves.size()};
}

void print_typing(const char* label, const TypingFigures& figures) {
  std::printf("%-40s %zu keys: sent to keydown median %5.1f p95 %5.1f max %6.1f ms | keydown to frame median %5.1f p95 %5.1f "
              "ms | sent to frame median %5.1f p95 %5.1f max %6.1f ms | %zu keys within 250 ms after one of %zu saves: p95 "
              "%5.1f ms\n",
              label, figures.keys, figures.arrival.median, figures.arrival.p95, figures.arrival.max, figures.handling.median,
              figures.handling.p95, figures.total.median, figures.total.p95, figures.total.max, figures.near_saves.count,
              figures.saves, figures.near_saves.p95);
}

namespace {

constexpr std::string_view hide_carets = R"(
  const style = document.createElement('style');
  style.id = 'bench-hidden-carets';
  style.textContent = '.cm-cursorLayer { visibility: hidden !important } * { caret-color: transparent !important }';
  document.head.append(style);
  return devicePixelRatio;
)";

ScreenArea on_screen(const json::Value& box, const ScreenArea& origin, double scale) {
  const auto at = [&](std::size_t index) { return static_cast<int>(std::lround(box.items()[index].number() * scale)); };
  return {origin.x + at(0), origin.y + at(1), std::max(1, at(2)), std::max(1, at(3))};
}

}  // namespace

Spread key_to_pixels(e2e::AppRun& app, XScreen& screen, char character, int count, std::string_view area_body) {
  const double scale = page_value(app, hide_carets).number();
  const auto origin = screen.window_origin(app.window_id());
  if (!origin) throw Stop("the program's window has no place on the screen");
  std::vector<double> latencies;
  for (int key = 0; key < count; ++key) {
    const ScreenArea area = on_screen(page_value(app, area_body), *origin, scale);
    // A pause as between a writer's words: the previous key's frames are drawn.
    std::this_thread::sleep_for(150ms);
    const auto before = screen.pixels(area);
    const auto sent = screen.type(character);
    const auto changed = screen.first_change(area, before, 5s);
    if (!changed) throw Stop("key " + std::to_string(key + 1) + " changed no pixel of the watched area in 5 s");
    latencies.push_back(milliseconds(*changed - sent));
  }
  page(app, "document.getElementById('bench-hidden-carets').remove(); return null;");
  return spread_of(latencies);
}

}  // namespace penwick::bench
