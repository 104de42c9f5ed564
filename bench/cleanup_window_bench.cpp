// The folder preview of chapter renumbering in the real window: 500 chapter
// files of about 5,000 characters each in one folder, the time from pressing
// "章节号重排" (with the folder scope chosen) to the count shown, over a few
// rounds. Run it under a display with a window manager:
//   tests/e2e/run_under_display.sh build/bench/cleanup_window_bench
#include <cstdio>
#include <string>

#include "harness.hpp"
#include "support/test_support.hpp"
#include "window_support.hpp"

namespace {

using namespace penwick::e2e;

constexpr int files = 500;

// One chapter: a heading with a Chinese numeral, then narration with dialogue, about 5,000 characters.
std::string chapter() {
  const std::string paragraph = "他抬头望着远处的山，心里想着明天的路。“走吧，”她说，“天快黑了。”他点点头，没有再说话。";  // 44 characters
  std::string text = "## 第一章 山路\n\n";
  for (int count = 0; count < 5'000; count += 44) text += paragraph + "\n\n";
  return text;
}

constexpr std::string_view time_preview = R"(
  const status = () => document.querySelector('.tidy-status')?.textContent ?? '';
  const started = performance.now();
  document.querySelector('.tidy-modes [data-mode=renumber]').click();
  let running = false;
  await new Promise(resolve => {
    const check = () => {
      running ||= status() === '正在预览…';
      if (running && status().startsWith('将修改')) resolve();
      else requestAnimationFrame(check);
    };
    check();
  });
  return [performance.now() - started, status()];
)";

}  // namespace

void run() {
  penwick::testing::TempFolder home;
  const Profile profile{home.path()};
  const auto book = profile.library() / "书";
  std::filesystem::create_directories(book);
  const std::string text = chapter();
  for (int i = 1; i <= files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.md", i);
    penwick::testing::write_bytes(book / name, text);
  }
  AppRun app(profile);
  app.page_eventually("document.querySelector('[data-tree-rel=\"书\"]') !== null", 60s);
  app.eval("document.querySelector('[data-tree-rel=\"书\"]').click(); return null;");
  app.page_eventually("document.querySelector('[data-tree-rel=\"书/0001.md\"]') !== null");
  app.eval("document.querySelector('[data-tree-rel=\"书/0001.md\"]').click(); return null;");
  app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('## 第一章')");
  app.eval("document.querySelector('[aria-controls=type-inspector]').click(); return null;");
  app.page_eventually("document.querySelector('.tidy-modes') !== null");
  app.eval("document.querySelector('.tidy-modes [data-mode=renumber]').click(); return null;");
  app.page_eventually("document.querySelector('.tidy-field select') !== null");
  app.eval(R"(const scope = document.querySelector('.tidy-field select');
              scope.value = 'folder';
              scope.dispatchEvent(new Event('change', {bubbles: true}));
              return null;)");
  app.page_eventually("document.querySelector('.tidy-status')?.textContent.startsWith('将修改')", 60s);
  for (int round = 1; round <= 5; ++round) {
    const auto figures = app.eval_value(time_preview);
    std::printf("folder preview, %d files of ~5,000 characters, round %d: %7.1f ms (%s)\n", files, round,
                figures.items()[0].number(), std::string(figures.items()[1].string()).c_str());
  }
}

int main() { return penwick::bench::run_window_bench(run); }
