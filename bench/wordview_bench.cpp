// The Word preview in the real window on a generated Chinese manuscript with
// headings, emphasis and style bands, long enough for at least 500 pages:
// - first page: from the "DOCX" click until the first sheet's lines are painted;
// - batch turn: from a jump by the page field to a page outside the batch
//   until its lines are painted, median and 95th percentile over 50 jumps
//   with a fixed seed;
// - re-preparing: from a text width committed in the typesetting panel, and
//   from a size band set there over a selection in a sheet, until the
//   reading page is painted again, median over 5 changes each;
// - beside them, `prepare_word` and `word_pages` of the same file through
//   penwick-call in the same run, with the process's own floor (a command
//   that reads the same typesetting), to show the page's share.
// Run it under a display with a window manager:
//   tests/e2e/run_under_display.sh build/bench/wordview_bench
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.hpp"
#include "support/test_support.hpp"
#include "window_support.hpp"

namespace {

using namespace penwick::e2e;

// About `characters` characters: chapters with a heading, emphasis in every fifth line.
std::string manuscript(std::size_t characters) {
  const std::string sentence = "他抬头望着远处的山，心里想着明天的路。";
  std::string text;
  std::size_t count = 0;
  for (int chapter = 1; count < characters; ++chapter) {
    text += "## 第" + std::to_string(chapter) + "章 山路\n\n";
    for (int line = 0; line < 40 && count < characters; ++line, count += 48) {
      text += line % 5 == 0 ? "他说：**明天再走**，*天色*已晚。" + sentence + sentence : sentence + sentence + sentence;
      text += "\n\n";
    }
  }
  return text;
}

// Size and line-height bands over every tenth chapter-sized stretch.
std::string bands(std::size_t units) {
  std::string size;
  std::string leading;
  for (std::size_t from = 0; from + 2000 < units; from += 20000) {
    const std::string band = "{\"from\":" + std::to_string(from) + ",\"to\":" + std::to_string(from + 2000);
    size += (size.empty() ? "" : ",") + band + ",\"value\":24}";
    leading += (leading.empty() ? "" : ",") + band + ",\"value\":2.2}";
  }
  return "{\"size\":[" + size + "],\"leading\":[" + leading + "]}";
}

std::size_t utf16_units(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char byte : text) units += (byte & 0xC0) != 0x80 ? 1 : 0;  // every character here is in the BMP
  return units;
}

std::string call_line(const Profile& profile) {
  const fs::path build = test_program().parent_path().parent_path().parent_path();
  return (build / "penwick-call").string() + " --app-folder '" + profile.app_folder().string() + "' --documents '" +
         (profile.home / "Documents").string() + "' ";
}

double milliseconds_of(const std::string& command_line) {
  const auto start = std::chrono::steady_clock::now();
  static_cast<void>(run_command(command_line + " > /dev/null"));
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Also records every `word_pages` and `prepare_word` round trip, to tell the native share from the page's.
constexpr std::string_view painted = R"(
  if (!window.trips) {
    window.trips = [];
    const send = window.fetch;
    window.fetch = async (url, options) => {
      const started = performance.now();
      const answer = await send(url, options);
      const body = await answer.clone().arrayBuffer();
      window.trips.push([String(url), performance.now() - started, body.byteLength]);
      return answer;
    };
  }
  const painted = (page) => new Promise(resolve => {
    const check = () => {
      const ready = document.querySelector('.word-preview')?.dataset.ready === 'true';
      const frame = document.querySelector('.paper-frame[data-page="' + page + '"]');
      if (ready && frame && frame.querySelector('.paper-line')) requestAnimationFrame(() => resolve());
      else requestAnimationFrame(check);
    };
    check();
  });
)";

std::string first_page_script() {
  return std::string(painted) + R"(
    const started = performance.now();
    document.querySelector('[data-format=word]').click();
    await painted(1);
    const trips = window.trips.map(([url, ms]) => url.split('/').pop() + ' ' + Math.round(ms) + ' ms').join(', ');
    return [performance.now() - started, trips];
  )";
}

// Types `value` into the box `selector` matches and leaves it, which commits it; `started` is when it was left.
std::string commit_in_box(const std::string& selector, const std::string& value) {
  return R"(
    const box = document.querySelector(')" + selector + R"(');
    const set_value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    box.focus();
    set_value.call(box, ')" + value + R"(');
    box.dispatchEvent(new Event('input', { bubbles: true }));
    const started = performance.now();
    box.blur();
  )";
}

std::string jump_script(int page) {
  return std::string(painted) + commit_in_box("[aria-label=\"跳转到页\"]", std::to_string(page)) + R"(
    window.trips = [];
    await painted()" + std::to_string(page) + R"();
    const pages = window.trips.filter(([url]) => url.includes('word_pages'));
    return [performance.now() - started, document.querySelectorAll('.paper-line').length, pages.reduce((sum, [, ms]) => sum + ms, 0)];
  )";
}

// Commits `value` in the typesetting panel's box `box_label` and times it until the preview has prepared anew
// and painted its reading page.
std::string reprepare_script(const std::string& box_label, const std::string& value) {
  return R"(
    const preview = document.querySelector('.word-preview');
    const repainted = (state) => new Promise(resolve => {
      const check = () => {
        const page = document.querySelector('[aria-label="跳转到页"]').value;
        const frame = document.querySelector('.paper-frame[data-page="' + page + '"]');
        if (preview.dataset.ready === state && (state === 'false' || frame?.querySelector('.paper-line'))) requestAnimationFrame(() => resolve());
        else requestAnimationFrame(check);
      };
      check();
    });
  )" + commit_in_box("#type-inspector [aria-label=\"" + box_label + "\"]", value) + R"(
    await repainted('false');
    await repainted('true');
    return performance.now() - started;
  )";
}

// Selects the first characters of the reading page's first line, as a drag would.
constexpr std::string_view select_in_sheet = R"(
  const page = document.querySelector('[aria-label="跳转到页"]').value;
  const line = document.querySelector('.paper-frame[data-page="' + page + '"] .paper-line');
  const node = document.createTreeWalker(line, NodeFilter.SHOW_TEXT).nextNode();
  const range = document.createRange();
  range.setStart(node, 0);
  range.setEnd(node, Math.min(4, node.data.length));
  getSelection().removeAllRanges();
  getSelection().addRange(range);
  return null;
)";

constexpr std::string_view scope = "document.querySelector('.type-scope span')?.textContent";

// The median re-preparation over committing each of `values` in turn in the box `box_label`.
double median_reprepare(AppRun& app, const std::string& box_label, const std::vector<std::string>& values) {
  std::vector<double> times;
  for (const std::string& value : values) times.push_back(app.eval_value(reprepare_script(box_label, value)).number());
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double at_quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
}

}  // namespace

void run() {
  penwick::testing::TempFolder home;
  const Profile profile{home.path()};
  fs::create_directories(profile.library());
  const std::string text = manuscript(600'000);
  const fs::path book = profile.library() / "book.md";
  penwick::testing::write_bytes(book, text);

  AppRun app(profile);
  app.page_eventually("document.querySelector('[data-tree-rel=\"book.md\"]') !== null");
  const std::string at = R"({"root":"managed","rel":"book.md"})";
  const std::string revision = run_command(call_line(profile) + "read_document '{\"at\":" + at + "}' | head -c 64");
  static_cast<void>(run_command(call_line(profile) + "save_typesetting '{\"at\":" + at + ",\"revision\":\"" + revision +
                                "\",\"token\":null,\"styles\":" + bands(utf16_units(text)) + "}'"));

  app.eval("document.querySelector('[data-tree-rel=\"book.md\"]').click(); return null;");
  app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('## 第1章')", 60s);
  const auto first_figures = app.eval_value(first_page_script());
  const double first = first_figures.items()[0].number();
  const int pages = std::stoi(app.eval("return Number(document.querySelector('.page-total').textContent.slice(2));"));

  std::uint32_t seed = 12345;
  int current = 1;
  int most_lines = 0;
  std::vector<double> turns;
  std::vector<double> trips;
  while (turns.size() < 50) {
    seed = seed * 1664525u + 1013904223u;
    const int page = 1 + static_cast<int>(seed % static_cast<std::uint32_t>(pages));
    if (std::abs(page - current) <= 16) continue;
    const auto figures = app.eval_value(jump_script(page));
    turns.push_back(figures.items()[0].number());
    trips.push_back(figures.items()[2].number());
    most_lines = std::max(most_lines, static_cast<int>(figures.items()[1].number()));
    current = page;
  }

  app.eval("document.querySelector('[aria-controls=type-inspector]').click(); return null;");
  app.page_eventually(std::string(scope) + " === '页面默认排版'");
  const double width_change = median_reprepare(app, "正文行宽数值", {"800", "720", "800", "720", "800"});
  app.eval(select_in_sheet);
  app.page_eventually(std::string(scope) + " === '已选文字 · 段落排版'");
  const double band_change = median_reprepare(app, "字号数值", {"27", "26", "27", "26", "27"});

  const std::string prepare = "prepare_word '{\"at\":" + at + ",\"revision\":\"" + revision +
                              "\",\"token\":\"bench\",\"style\":{}}' word_pages '{\"token\":\"bench\",\"first\":0,\"count\":16}'";
  const double floor = milliseconds_of(call_line(profile) + "read_typesetting '{\"at\":" + at + ",\"revision\":\"" + revision + "\"}'");
  const double native = milliseconds_of(call_line(profile) + prepare);

  std::printf("manuscript: %zu characters, %d pages\n", utf16_units(text), pages);
  std::printf("first page after DOCX:   %7.1f ms (goal 400, the 100 ms pause included); round trips: %s\n", first,
              std::string(first_figures.items()[1].string()).c_str());
  std::printf("batch turn over 50 jumps: median %5.1f ms, p95 %5.1f ms (goals 50 and 100); at most %d lines in the page\n",
              at_quantile(turns, 0.5), at_quantile(turns, 0.95), most_lines);
  std::printf("  of which the word_pages round trip: median %5.1f ms, p95 %5.1f ms\n", at_quantile(trips, 0.5),
              at_quantile(trips, 0.95));
  std::printf("re-preparing after a text width change: median %5.1f ms; after a size band: median %5.1f ms"
              " (the 100 ms pause included)\n", width_change, band_change);
  std::printf("penwick-call prepare_word + word_pages: %7.1f ms; the same process reading the typesetting: %7.1f ms\n", native,
              floor);
}

int main() { return penwick::bench::run_window_bench(run); }
