// The editor in the real window, on a generated 1,000,000-character Chinese
// manuscript with 500 chapter headings, against a 10,000-character one and a
// manuscript holding one hostile paragraph ("[a](" repeated over 160 KB):
// the time from the open request to the caret shown, and the typing latency
// from each key event to the next frame (median and 95th percentile over 300
// keystrokes typed by xdotool), with the keystrokes that fell right after an
// autosave request apart. Run it under a display with a window manager:
//   tests/e2e/run_under_display.sh build/bench/window_bench
#include <cstdio>
#include <string>

#include "bench_support.hpp"
#include "harness.hpp"
#include "support/test_support.hpp"
#include "tree_open.hpp"

namespace {

using namespace penwick::e2e;

std::string manuscript(std::size_t characters, int chapters) {
  const std::string sentence = "他抬头望着远处的山，心里想着明天的路。";  // 19 characters
  const std::size_t per_chapter = characters / static_cast<std::size_t>(chapters);
  std::string text;
  for (int chapter = 1; chapter <= chapters; ++chapter) {
    text += "第" + std::to_string(chapter) + "章 山路\n\n";
    for (std::size_t count = 0; count < per_chapter; count += 19 * 4) {
      text += sentence + sentence + sentence + sentence + "\n\n";
    }
  }
  return text;
}

std::string hostile_manuscript() {
  std::string text = "第1章 开始\n\n";
  for (int i = 0; i < 40'000; ++i) text += "[a](";
  return text + "\n\n他抬头望着远处的山。\n";
}

// Records key-to-frame latencies and the moments save requests leave.
constexpr std::string_view instrument = R"(
  window.latencies = [];
  window.saves = [];
  if (!window.instrumented) {
    window.instrumented = true;
    document.addEventListener('keydown', event => {
      const start = performance.now();
      requestAnimationFrame(() => window.latencies.push([start, performance.now() - start]));
    }, true);
    const send = window.fetch;
    window.fetch = (url, options) => {
      if (String(url).includes('save_document')) window.saves.push(performance.now());
      return send(url, options);
    };
  }
  return null;
)";

constexpr std::string_view summary = R"(
  const sorted = values => values.slice().sort((a, b) => a - b);
  const at = (values, q) => values.length ? sorted(values)[Math.min(values.length - 1, Math.floor(q * values.length))] : 0;
  const all = window.latencies.map(([, latency]) => latency);
  const nearSave = window.latencies.filter(([start]) => window.saves.some(s => start >= s && start - s < 250))
                                   .map(([, latency]) => latency);
  return [all.length, at(all, 0.5), at(all, 0.95), Math.max(...all), nearSave.length, at(nearSave, 0.95), window.saves.length];
)";

void measure(AppRun& app, const std::string& name, const std::string& first_line, const char* label) {
  const double opened = penwick::bench::open_by_tree(app, name, first_line).to_caret;
  app.eval(instrument);
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " key --clearmodifiers ctrl+End"));
  static_cast<void>(run_command("xdotool type --delay 60 '" + std::string(300, 'a') + "'"));
  app.page_eventually("window.latencies.length >= 300", 30s);
  const auto figures = app.eval_value(summary);
  const auto& f = figures.items();
  std::printf("%-34s open %7.1f ms | keys %3.0f: median %5.1f ms, p95 %5.1f ms, max %6.1f ms | "
              "%2.0f keys within 250 ms of one of %2.0f saves: p95 %5.1f ms\n",
              label, opened, f[0].number(), f[1].number(), f[2].number(), f[3].number(), f[4].number(),
              f[6].number(), f[5].number());
}

}  // namespace

int main() {
  penwick::testing::TempFolder home;
  const Profile profile{home.path()};
  std::filesystem::create_directories(profile.library());
  penwick::testing::write_bytes(profile.library() / "big.md", manuscript(1'000'000, 500));
  penwick::testing::write_bytes(profile.library() / "small.md", manuscript(10'000, 5));
  penwick::testing::write_bytes(profile.library() / "hostile.md", hostile_manuscript());
  AppRun app(profile);
  app.page_eventually("document.querySelector('[data-tree-rel=\"big.md\"]') !== null");
  measure(app, "small.md", "第1章 山路", "10,000 characters");
  measure(app, "big.md", "第1章 山路", "1,000,000 characters, 500 chapters");
  measure(app, "hostile.md", "第1章 开始", "one 160 KB hostile paragraph");
  return 0;
}
