// The library tree, the middle list and search in the real window, on a
// generated library with one folder of 10,000 documents, one of which (opened
// in the editor) holds 2,000 headings:
// - expanding that folder: from the click on its disclosure to the painted
//   frame that shows the expanded rows;
// - typing in the editor with the folder collapsed and expanded: 100 keys
//   sent through the X server every 60 ms, each timed from its sending to its
//   keydown in the page and to the first paint of the text after it; the
//   first 100 keys after the manuscript opened go before them and are shown
//   apart, since the page's code is still warming up then and they would
//   flatter every comparison;
// - frame times while scrolling the 10,000 cards and the 2,000-heading
//   outline by half a screen a frame, 120 frames (about 60 screens): between
//   the page's frames, and between the frames painted in the list;
// - a page of 150 hits: from the answer to the first paint after the hits
//   are in the list, and the page's frames in between.
// The lists are checked to hold their rows before they are scrolled, and the
// typed keys to have reached the end of the open document's file.
// Run it under a display with a window manager:
//   tests/e2e/run_under_display.sh build/bench/library_page_bench
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"
#include "support/test_support.hpp"
#include "window_support.hpp"

namespace {

using namespace penwick::e2e;
using namespace penwick::bench;

constexpr int documents = 10'000;
constexpr int headings = 2'000;
const std::string folder = "大文件夹";
const std::string long_name = "长篇.md";
const std::string long_first_line = "## 第1节 长篇的山路";

std::string headed_manuscript() {
  std::string text;
  for (int heading = 1; heading <= headings; ++heading) {
    text += "## 第" + std::to_string(heading) + "节 " + (heading == 1 ? "长篇的山路" : "山路") +
            "\n\n他抬头望着远处的山，心里想着明天的路。\n\n";
  }
  return text;
}

const std::string folder_row = "document.querySelector('[data-tree-rel=\"" + folder + "\"]')";

// The tree below the folder's row, where its rows come: the row itself turns its disclosure in a transition of its own.
constexpr std::string_view rows_area = R"(
  const box = document.querySelector('.tree').getBoundingClientRect();
  const row = document.querySelector('[data-tree-rel="大文件夹"]').getBoundingClientRect();
  return [box.left, row.bottom, box.width, box.bottom - row.bottom];
)";

constexpr std::string_view disclosure_area = R"(
  const box = document.querySelector('[data-tree-rel="大文件夹"] .disclosure').getBoundingClientRect();
  return [box.left, box.top, box.width, box.height];
)";

// Frame times while a list scrolls by half a screen per frame, and how far it went.
constexpr std::string_view scroll_frames = R"(
  const list = document.querySelector(SELECTOR);
  list.scrollTop = 0;
  const times = [];
  let last = await new Promise(requestAnimationFrame);
  for (let step = 0; step < 120; step++) {
    list.scrollTop += list.clientHeight / 2;
    const now = await new Promise(requestAnimationFrame);
    times.push(now - last);
    last = now;
  }
  times.sort((a, b) => a - b);
  return [times[Math.floor(times.length / 2)], times[Math.floor(times.length * 0.95)], list.scrollHeight,
          list.scrollTop / list.clientHeight, list.querySelectorAll(':scope > :not([aria-hidden])').length];
)";

constexpr std::string_view list_area = R"(
  const box = document.querySelector(SELECTOR).getBoundingClientRect();
  return [box.left, box.top, box.width, box.height];
)";

constexpr std::string_view hits_drawn = R"(
  window.hitFrames = null;
  const send = window.fetch;
  window.fetch = async (url, options) => {
    const answer = await send(url, options);
    if (String(url).endsWith('/find_in_library')) {
      window.hitsAnswered = performance.now();
      let frames = 0;
      const check = () => {
        frames++;
        if (document.querySelector('.search-pane')?.dataset.loaded === '150') {
          window.hitsShown = performance.now();
          window.hitFrames = frames;
        } else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    }
    return answer;
  };
  return null;
)";

// Sets the value of the input `selector` matches as typing would, so that React sees it.
std::string fill(const std::string& selector, const std::string& value) {
  return "const field = document.querySelector(" + js_literal(selector) + R"();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, )" + js_literal(value) + R"();
    field.dispatchEvent(new Event('input', { bubbles: true }));
    return null;)";
}

void open_long_manuscript(AppRun& app) {
  page(app, folder_row + ".click(); return null;");
  wait_for(app, "document.querySelector('.list-count')?.textContent === '" + std::to_string(documents + 1) + "'",
           "the folder's cards", 60s);
  page(app, fill(".manuscript-list .filter input", "长篇"));
  wait_for(app, "document.querySelectorAll('.doc-card').length === 1", "the filtered card");
  page(app, "document.querySelector('.doc-card').click(); return null;");
  wait_for(app, "document.querySelector('.cm-content .cm-line')?.textContent === " + js_literal(long_first_line),
           "the long manuscript in the editor", 60s);
}

void type_in_editor(AppRun& app, XScreen& screen, PaintWatch& paints, const char* label) {
  caret_to_end(app);
  print_typing(label, type_steadily(app, screen, paints, editor_text, std::string(100, 'a')));
}

// Waits for the page to have painted what it shows now.
void let_it_paint() { std::this_thread::sleep_for(500ms); }

// A real click on the folder's disclosure, and the pointer left there: the
// frame counted is the first whose tree below the folder's row looks as it
// does once the 10,000 rows have been expanded and drawn.
double expand_to_rows(AppRun& app, XScreen& screen) {
  const ScreenArea tree = area_on_screen(app, screen, rows_area);
  const ScreenArea disclosure = area_on_screen(app, screen, disclosure_area);
  const int x = disclosure.x + disclosure.width / 2;
  const int y = disclosure.y + disclosure.height / 2;
  const std::string rows = "document.querySelectorAll('.tree-row').length";
  screen.click(x, y);
  wait_for(app, rows + " > 20", "the folder expanded", 60s);
  let_it_paint();
  const auto expanded = screen.pixels(tree);
  screen.click(x, y);
  wait_for(app, rows + " < 10", "the folder collapsed", 60s);
  let_it_paint();
  if (screen.pixels(tree) == expanded) throw Stop("the tree looks the same expanded and collapsed");
  const auto clicked = screen.click(x, y);
  const auto shown = screen.first_showing(tree, expanded, 60s);
  if (!shown) throw Stop("the expanded rows never showed on the screen");
  return milliseconds(*shown - clicked);
}

// Moments apart by less than this are one painted frame (its rectangles come one after another).
constexpr double same_frame_ms = 4;

Spread painted_frames(const std::vector<Clock::time_point>& paints) {
  std::vector<double> frames;
  for (std::size_t index = 1; index < paints.size(); ++index) {
    const double gap = milliseconds(paints[index] - paints[index - 1]);
    if (gap >= same_frame_ms) frames.push_back(gap);
  }
  return spread_of(frames);
}

std::string with_selector(std::string_view body, const std::string& selector) {
  std::string text(body);
  text.replace(text.find("SELECTOR"), 8, js_literal(selector));
  return text;
}

void print_scroll(AppRun& app, XScreen& screen, PaintWatch& paints, const std::string& selector, double rows, double pitch,
                  const char* label) {
  const ScreenArea list = area_on_screen(app, screen, with_selector(list_area, selector));
  const auto started = Clock::now();
  const auto figures = page_value(app, with_selector(scroll_frames, selector));
  const auto painted = paints.paints(list, started);
  const double height = figures.items()[2].number();
  if (height < rows * pitch) {
    throw Stop(std::string(label) + ": the list is " + std::to_string(height) + " px high, not the " +
               std::to_string(rows * pitch) + " px of its " + std::to_string(static_cast<int>(rows)) + " rows (" +
               std::to_string(static_cast<int>(figures.items()[4].number())) + " of them built)");
  }
  const Spread frames = painted_frames(painted);
  std::printf("%-30s page frame median %5.1f ms, p95 %5.1f ms; painted frame median %5.1f ms, p95 %5.1f ms over %zu "
              "(%.0f px, %.0f screens scrolled)\n",
              label, figures.items()[0].number(), figures.items()[1].number(), frames.median, frames.p95, frames.count + 1,
              height, figures.items()[3].number());
}

void run() {
  penwick::testing::TempFolder home;
  const Profile profile{home.path()};
  const auto folder_path = profile.library() / folder;
  std::filesystem::create_directories(folder_path);
  for (int index = 0; index < documents; ++index) {
    penwick::testing::write_bytes(folder_path / ("稿" + std::to_string(index) + ".md"), "第" + std::to_string(index) + "稿 山路\n");
  }
  const std::string long_text = headed_manuscript();
  penwick::testing::write_bytes(folder_path / long_name, long_text);
  AppRun app(profile);
  wait_for(app, folder_row + " !== null", "the library tree", 120s);
  XScreen screen = open_screen();
  const auto paints = watch_paints();
  focus_window(app);

  open_long_manuscript(app);
  // The tree shows the opened manuscript, last of the folder's 10,001 rows: back to the folder's row.
  page(app, "document.querySelector('.tree').scrollTop = 0; return null;");
  wait_for(app, folder_row + " !== null", "the folder's row");
  page(app, "document.querySelector('[data-tree-rel=\"大文件夹\"] .disclosure').click(); return null;");
  wait_for(app, "document.querySelectorAll('.tree-row').length < 10", "the folder collapsed", 60s);
  type_in_editor(app, screen, *paints, "typing, first keys (warm-up)");
  type_in_editor(app, screen, *paints, "typing, folder collapsed");

  std::printf("%-30s %7.1f ms from the click to the painted rows\n", "expand 10,000 documents", expand_to_rows(app, screen));
  type_in_editor(app, screen, *paints, "typing, folder expanded");

  page(app, folder_row + ".click(); document.querySelector('.segments button').click(); return null;");
  wait_for(app, "document.querySelector('.manuscript-list .filter input') !== null", "the list's filter");
  page(app, fill(".manuscript-list .filter input", ""));
  wait_for(app, "document.querySelector('.list-count')?.textContent === '" + std::to_string(documents + 1) + "'",
           "the folder's cards", 60s);
  print_scroll(app, screen, *paints, ".cards", documents + 1, 63, "scrolling 10,000 cards");
  page(app, "[...document.querySelectorAll('.segments button')][1].click(); return null;");
  wait_for(app, "document.querySelectorAll('.outline button').length > 0", "the outline", 60s);
  print_scroll(app, screen, *paints, ".outline", headings, 28, "scrolling 2,000 headings");

  page(app, hits_drawn);
  page(app, "document.querySelector('.place').click(); return null;");
  wait_for(app, "!!document.querySelector('.search-input input')", "the search field");
  const PageClock clock = read_page_clock(app);
  const ScreenArea pane = area_on_screen(app, screen, R"(
    const box = document.querySelector('.search-pane').getBoundingClientRect();
    return [box.left, box.top, box.width, box.height];)");
  const auto searched = Clock::now();
  page(app, fill(".search-input input", "山路"));
  wait_for(app, "window.hitFrames !== null", "the hits drawn", 120s);
  let_it_paint();
  const auto hits = page_value(app, "return [window.hitsAnswered, window.hitsShown, window.hitFrames];");
  const double shown = clock.bench_ms(hits.items()[1].number());
  double painted = -1;
  for (const Clock::time_point at : paints->paints(pane, searched)) {
    if (clock.bench_ms(at) >= shown) {
      painted = clock.bench_ms(at);
      break;
    }
  }
  if (painted < 0) throw Stop("the 150 hits were never painted");
  std::printf("%-30s painted %5.1f ms after the answer (the page's frame %0.f after it)\n", "150 hits",
              painted - clock.bench_ms(hits.items()[0].number()), hits.items()[2].number());

  const std::string typed = long_text + std::string(300, 'a');
  if (!eventually([&] { return penwick::testing::read_bytes(folder_path / long_name) == typed; }, 30s)) {
    throw Stop(long_name + " does not hold exactly the 300 keys typed into it");
  }
}

}  // namespace

int main() { return run_window_bench(run); }
