// Clicking through the library tree with nothing typed before the click,
// between two 10,000-character manuscripts: the time from the click on a row
// to the request that reads the other manuscript, and to the frame after its
// caret shows (median and 95th percentile of 60 clicks). Each click holds
// what is typed meanwhile until the manuscript has opened. Run it under a
// display with a window manager:
//   tests/e2e/run_under_display.sh build/bench/tree_click_bench
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.hpp"
#include "support/test_support.hpp"
#include "tree_open.hpp"

namespace {

using namespace penwick::e2e;
using penwick::bench::Opening;
using penwick::bench::open_by_tree;

std::string manuscript(const std::string& title) {
  std::string text = title + "\n\n";
  while (text.size() < 30'000) text += "他抬头望着远处的山，心里想着明天的路。\n\n";  // 10,000 characters
  return text;
}

void print_spread(const char* label, std::vector<double> times) {
  std::ranges::sort(times);
  std::printf("tree click to %-14s median %6.1f ms, p95 %6.1f ms over %zu clicks\n", label, times[times.size() / 2],
              times[times.size() * 95 / 100], times.size());
}

}  // namespace

int main() {
  penwick::testing::TempFolder home;
  const Profile profile{home.path()};
  std::filesystem::create_directories(profile.library());
  penwick::testing::write_bytes(profile.library() / "a.md", manuscript("第一章 山路"));
  penwick::testing::write_bytes(profile.library() / "b.md", manuscript("第二章 河边"));
  AppRun app(profile);
  app.page_eventually("document.querySelector('[data-tree-rel=\"b.md\"]') !== null");
  app.eval(penwick::bench::note_reads);
  std::vector<double> to_read;
  std::vector<double> to_caret;
  for (int click = 0; click < 60; ++click) {
    const Opening opening = click % 2 == 0 ? open_by_tree(app, "a.md", "第一章") : open_by_tree(app, "b.md", "第二章");
    to_read.push_back(opening.to_read);
    to_caret.push_back(opening.to_caret);
  }
  print_spread("read request:", to_read);
  print_spread("caret drawn:", to_caret);
  return 0;
}
