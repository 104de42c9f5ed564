// The outline page in the real window on a library of 400 manuscripts in 20
// folders, 50 headings each (about 20,400 outline nodes): the time from the
// click on the book-map tab to the map drawn, the frame times while the map
// scrolls (median and 95th percentile), and the time from each keystroke in
// the outline filter to the next frame over the 20,000-row list. Run it under
// a display with a window manager:
//   tests/e2e/run_under_display.sh build/bench/atlas_window_bench
#include <cstdio>
#include <string>

#include "harness.hpp"
#include "support/test_support.hpp"
#include "window_support.hpp"

namespace {

using namespace penwick::e2e;

std::string manuscript(int number) {
  std::string text = "# 书稿" + std::to_string(number) + "\n\n";
  for (const char* volume : {"第一卷 风起", "第二卷 云涌"}) {
    text += std::string("# ") + volume + "\n\n";
    for (int chapter = 1; chapter <= 24; ++chapter) text += "## 第" + std::to_string(chapter) + "章 夜雨与归人\n\n山路。\n\n";
  }
  return text;
}

constexpr std::string_view draw_map = R"(
  const tab = [...document.querySelectorAll('[role=tab]')].find(t => t.textContent === '全书导图');
  const started = performance.now();
  tab.click();
  const script = performance.now() - started;
  await new Promise(resolve => {
    const check = () => document.querySelector('.map-status')?.textContent === '调整已保存到作品文件夹' &&
      document.querySelectorAll('.branch').length > 1 ? resolve() : requestAnimationFrame(check);
    check();
  });
  await new Promise(requestAnimationFrame);
  return [performance.now() - started, document.querySelectorAll('.branch').length, script];
)";

// Scrolls the canvas a step per frame and records each frame's time.
constexpr std::string_view scroll_map = R"(
  const canvas = document.querySelector('.map-viewport');
  const frames = [];
  let last = performance.now();
  for (let step = 0; step < 240; step++) {
    canvas.scrollTop += 40;
    if (step % 60 === 59) canvas.scrollTop = 0;
    await new Promise(requestAnimationFrame);
    const now = performance.now();
    frames.push(now - last);
    last = now;
  }
  const sorted = frames.slice(1).sort((a, b) => a - b);
  return [sorted[Math.floor(sorted.length / 2)], sorted[Math.floor(sorted.length * 0.95)], canvas.scrollHeight];
)";

constexpr std::string_view instrument_keys = R"(
  window.latencies = [];
  document.addEventListener('keydown', event => {
    const start = performance.now();
    requestAnimationFrame(() => window.latencies.push(performance.now() - start));
  }, true);
  return null;
)";

}  // namespace

void run() {
  penwick::testing::TempFolder home;
  const Profile profile{home.path()};
  for (int folder = 0; folder < 20; ++folder) {
    for (int index = 0; index < 20; ++index) {
      const auto path = profile.library() / ("卷" + std::to_string(folder)) / ("稿" + std::to_string(index) + ".md");
      std::filesystem::create_directories(path.parent_path());
      penwick::testing::write_bytes(path, manuscript(folder * 20 + index));
    }
  }
  AppRun app(profile);
  app.page_eventually("document.querySelector('.place') !== null");
  app.eval("document.querySelector(\".place[aria-label='全书大纲']\").click(); return null;");
  app.page_eventually("document.querySelector('.atlas-summary')?.textContent.startsWith('400 ')", 120s);
  const std::string rows = app.eval("return document.querySelector('.book-outline-list').scrollHeight / 36;");

  // The outline filter: each keystroke's time to the next frame.
  app.eval(instrument_keys);
  app.eval("document.querySelector('.atlas-summary input').focus(); return null;");
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " type --delay 120 'zhangjie'"));
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " key --delay 120 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace"));
  app.page_eventually("window.latencies.length >= 16", 30s);
  const auto keys = app.eval_value(
      "const s = window.latencies.slice().sort((a, b) => a - b); return [s.length, s[Math.floor(s.length / 2)], "
      "s[Math.floor(s.length * 0.95)], s[s.length - 1]];");

  const auto drawn = app.eval_value(draw_map);
  const auto scrolled = app.eval_value(scroll_map);
  std::printf("outline list of %s rows: filter keystroke to frame over %.0f keys: median %.1f ms, p95 %.1f ms, max %.1f ms\n",
              rows.c_str(), keys.items()[0].number(), keys.items()[1].number(), keys.items()[2].number(),
              keys.items()[3].number());
  std::printf("book map: tab click to drawn %.1f ms, of which the click's own script %.1f ms (%.0f boxes drawn of the folded map)\n",
              drawn.items()[0].number(), drawn.items()[2].number(), drawn.items()[1].number());
  std::printf("book map scrolling: frame median %.1f ms, p95 %.1f ms (canvas %.0f px high)\n", scrolled.items()[0].number(),
              scrolled.items()[1].number(), scrolled.items()[2].number());
}

int main() { return penwick::bench::run_window_bench(run); }
