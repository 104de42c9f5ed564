// The library tree, the middle list and search in the real window, on a
// generated library with one folder of 10,000 documents, one of which holds
// 2,000 headings: expanding that folder (every row built) to the next frame;
// typing latency with it expanded and its list shown (key to next frame,
// p95 of 200 keys); frame times while scrolling the 10,000 cards and the
// 2,000-heading outline; and the frames from a page of 150 hits arriving to
// the hits drawn. Run it under a display with a window manager:
//   tests/e2e/run_under_display.sh build/bench/library_page_bench
#include <cstdio>
#include <string>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace {

using namespace penwick::e2e;

std::string headed_manuscript(int headings) {
  std::string text;
  for (int heading = 1; heading <= headings; ++heading) {
    text += "## 第" + std::to_string(heading) + "节 山路\n\n他抬头望着远处的山，心里想着明天的路。\n\n";
  }
  return text;
}

constexpr std::string_view expand_folder = R"(
  const started = performance.now();
  document.querySelector('[data-tree-rel="大文件夹"] .disclosure').click();
  await new Promise(requestAnimationFrame);
  const rows = document.querySelectorAll('.tree-row').length;
  return [performance.now() - started, rows];
)";

// Frame times while a list scrolls by half a screen per frame.
constexpr std::string_view scroll_frames = R"(
  const list = document.querySelector(SELECTOR);
  const times = [];
  let last = await new Promise(requestAnimationFrame);
  for (let step = 0; step < 120; step++) {
    list.scrollTop += list.clientHeight / 2;
    const now = await new Promise(requestAnimationFrame);
    times.push(now - last);
    last = now;
  }
  times.sort((a, b) => a - b);
  return [times[Math.floor(times.length / 2)], times[Math.floor(times.length * 0.95)], list.scrollHeight];
)";

constexpr std::string_view key_latency = R"(
  window.latencies = [];
  if (window.keysWatched) return null;
  window.keysWatched = true;
  document.addEventListener('keydown', () => {
    const start = performance.now();
    requestAnimationFrame(() => window.latencies.push(performance.now() - start));
  }, true);
  return null;
)";

constexpr std::string_view hits_drawn = R"(
  window.hitFrames = null;
  const send = window.fetch;
  window.fetch = async (url, options) => {
    const answer = await send(url, options);
    if (String(url).endsWith('/find_in_library')) {
      let frames = 0;
      const check = () => {
        frames++;
        if (document.querySelector('.search-pane')?.dataset.loaded === '150') window.hitFrames = frames;
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    }
    return answer;
  };
  return null;
)";

void print_typing(AppRun& app, const char* label) {
  app.eval(key_latency);
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " key --clearmodifiers ctrl+End"));
  static_cast<void>(run_command("xdotool type --delay 60 '" + std::string(100, 'a') + "'"));
  app.page_eventually("window.latencies.length >= 100", 60s);
  const auto keys = app.eval_value(
      "const l = window.latencies.slice().sort((a, b) => a - b); return [l[Math.floor(l.length / 2)], "
      "l[Math.floor(l.length * 0.95)]];");
  std::printf("%-30s median %5.1f ms, p95 %5.1f ms\n", label, keys.items()[0].number(), keys.items()[1].number());
}

std::string with_selector(std::string_view body, const std::string& selector) {
  std::string text(body);
  text.replace(text.find("SELECTOR"), 8, "'" + selector + "'");
  return text;
}

void print_scroll(AppRun& app, const std::string& selector, const char* label) {
  const auto figures = app.eval_value(with_selector(scroll_frames, selector));
  std::printf("%-30s frame median %5.1f ms, p95 %5.1f ms (%0.f px)\n", label, figures.items()[0].number(),
              figures.items()[1].number(), figures.items()[2].number());
}

}  // namespace

int main() {
  penwick::testing::TempFolder home;
  const Profile profile{home.path()};
  const auto folder = profile.library() / "大文件夹";
  std::filesystem::create_directories(folder);
  for (int index = 0; index < 10'000; ++index) {
    penwick::testing::write_bytes(folder / ("稿" + std::to_string(index) + ".md"), "第" + std::to_string(index) + "稿 山路\n");
  }
  penwick::testing::write_bytes(folder / "长篇.md", headed_manuscript(2'000));
  AppRun app(profile);
  app.page_eventually("document.querySelector('[data-tree-rel=\"大文件夹\"]') !== null", 120s);

  app.eval("document.querySelector('[data-tree-rel=\"大文件夹\"]').click(); return null;");
  app.page_eventually("document.querySelectorAll('.doc-card').length > 0", 60s);
  app.eval("document.querySelector('.doc-card').click(); return null;");
  app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('第')", 60s);
  app.eval("document.querySelector('[data-tree-rel=\"大文件夹\"] .disclosure').click(); return null;");
  app.page_eventually("document.querySelectorAll('.tree-row').length < 10", 60s);
  print_typing(app, "typing, folder collapsed");

  const auto expanded = app.eval_value(expand_folder);
  std::printf("%-30s %7.1f ms to the next frame (%0.f rows)\n", "expand 10,000 documents", expanded.items()[0].number(),
              expanded.items()[1].number());
  print_typing(app, "typing, folder expanded");

  app.eval("document.querySelector('.segments button').click(); return null;");
  app.page_eventually("!!document.querySelector('.cards')", 60s);
  print_scroll(app, ".cards", "scrolling 10,000 cards");
  app.eval("[...document.querySelectorAll('.segments button')][1].click(); return null;");
  app.page_eventually("document.querySelectorAll('.outline button').length > 0", 60s);
  print_scroll(app, ".outline", "scrolling 2,000 headings");

  app.eval(hits_drawn);
  app.eval("document.querySelector('.place').click(); return null;");
  app.page_eventually("!!document.querySelector('.search-input input')");
  app.eval(R"(const field = document.querySelector('.search-input input');
              const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
              set.call(field, '山路');
              field.dispatchEvent(new Event('input', { bubbles: true }));
              return null;)");
  app.page_eventually("window.hitFrames !== null", 120s);
  std::printf("%-30s drawn %0.f frame(s) after the answer\n", "150 hits", app.eval_value("return window.hitFrames;").number());
  return 0;
}
