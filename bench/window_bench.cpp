// The editor in the real window, on generated Chinese manuscripts with
// Markdown (chapter headings, emphasis) and style bands: 10,000 and 1,000,000
// characters, and one hostile paragraph ("[a](" repeated over 160 KB). Each
// manuscript begins with a line of its own, so that "opened" holds only for
// the one asked for, and the files are checked at the end to hold exactly
// what was typed into each.
// - open: from the click on its row to its first line and caret shown;
// - typing: 300 keys sent through the X server every 60 ms, each timed from
//   its sending to its keydown in the page (the wait in queues) and to the
//   first paint of the text after it, with the keys sent right after an
//   autosave began apart;
// - key to pixels: single keys, each timed from its sending to the first
//   changed pixel of its line, in the editor and in a plain text field put
//   into the same window;
// - at rest: what the window paints over the editor in two seconds with the
//   pointer resting on the text, beside the caret's blinking;
// - profile: where the page's time goes per key in each manuscript, once the
//   text just opened is parsed to its end (the editor's update by its parts,
//   the statistics worker's messages, the page's re-render, timers), from the
//   named functions wrapped in the page.
// - typing through an input method, beside the same keys without one
//   (engine_typing.hpp).
// Run it under a display with a window manager, all of it or one part:
//   tests/e2e/run_under_display.sh build/bench/window_bench [editor | engine]
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "engine_typing.hpp"
#include "harness.hpp"
#include "support/test_support.hpp"
#include "text/utf8.hpp"
#include "window_support.hpp"

namespace {

using namespace penwick::e2e;
using namespace penwick::bench;

struct Manuscript {
  std::string name;
  std::string first_line;
  std::string text;
  std::string typed;  // everything typed into it, in order, at its end
};

// `first_line`, then chapters of about 2,000 characters with a level-two
// heading each and emphasis in every fifth paragraph.
std::string manuscript(const std::string& first_line, std::size_t characters) {
  const std::string sentence = "他抬头望着远处的山，心里想着明天的路。";  // 19 characters
  std::string text = first_line + "\n\n";
  std::size_t count = 0;
  for (int chapter = 1; count < characters; ++chapter) {
    text += "## 第" + std::to_string(chapter) + "章 山路\n\n";
    for (int paragraph = 0; paragraph < 40 && count < characters; ++paragraph, count += 50) {
      text += paragraph % 5 == 0 ? "他说：**明天再走**，*天色*已晚。" + sentence + sentence : sentence + sentence + sentence;
      text += "\n\n";
    }
  }
  return text;
}

std::string hostile_manuscript(const std::string& first_line) {
  std::string text = first_line + "\n\n";
  for (int i = 0; i < 40'000; ++i) text += "[a](";
  return text + "\n\n他抬头望着远处的山。\n";
}

// A size and a line-height band over 2,000 units of every 20,000, as a writer
// who sets off a passage now and then.
std::string bands(std::size_t units) {
  std::string size;
  std::string leading;
  for (std::size_t from = 1'000; from + 2'000 < units; from += 20'000) {
    const std::string band = "{\"from\":" + std::to_string(from) + ",\"to\":" + std::to_string(from + 2'000);
    size += (size.empty() ? "" : ",") + band + ",\"value\":24}";
    leading += (leading.empty() ? "" : ",") + band + ",\"value\":2.2}";
  }
  return "{\"size\":[" + size + "],\"leading\":[" + leading + "]}";
}

void store_bands(const Profile& profile, const Manuscript& manuscript) {
  const fs::path build = test_program().parent_path().parent_path().parent_path();
  const std::string call = (build / "penwick-call").string() + " --app-folder '" + profile.app_folder().string() +
                           "' --documents '" + (profile.home / "Documents").string() + "' ";
  const std::string at = R"({"root":"managed","rel":")" + manuscript.name + "\"}";
  const std::string revision = run_command(call + "read_document '{\"at\":" + at + "}' | head -c 64");
  const std::string answer = run_command(call + "save_typesetting '{\"at\":" + at + ",\"revision\":\"" + revision +
                                         "\",\"token\":null,\"styles\":" + bands(penwick::text::utf16_units(manuscript.text)) + "}'");
  if (answer.find("ERROR") != std::string::npos || revision.size() != 64) throw Stop("storing the bands failed: " + answer);
}

double open(AppRun& app, const Manuscript& manuscript) {
  return open_from_tree(app, manuscript.name, manuscript.first_line,
                        penwick::text::utf16_units(manuscript.text + manuscript.typed));
}

// The editor's caret line and the two below it (a typed character may wrap), across the text column.
constexpr std::string_view caret_lines = R"(
  const caret = document.querySelector('.cm-cursor').getBoundingClientRect();
  const column = document.querySelector('.cm-content').getBoundingClientRect();
  const visible = document.querySelector('.cm-scroller').getBoundingClientRect();
  const left = Math.max(column.left, visible.left), right = Math.min(column.right, visible.right);
  const bottom = Math.min(visible.bottom, caret.bottom + 2 * caret.height);
  return [left, caret.top - 2, right - left, bottom - caret.top + 2];
)";

// The caret with a pixel to spare each side: its blinking is the one paint expected at rest.
constexpr std::string_view caret_box = R"(
  const caret = document.querySelector('.cm-cursor').getBoundingClientRect();
  return [caret.left - 2, caret.top - 2, caret.width + 4, caret.height + 4];
)";

// What the window paints over the editor in two seconds at rest, with the
// pointer resting on the text as a writer's hand leaves it, beside the
// caret's blinking: work that a key may find under way and wait behind.
void print_paints_at_rest(AppRun& app, XScreen& screen, PaintWatch& paints, const char* label) {
  const ScreenArea text = area_on_screen(app, screen, editor_text);
  const ScreenArea caret = area_on_screen(app, screen, caret_box);
  static_cast<void>(run_command("xdotool mousemove " + std::to_string(text.x + text.width / 2) + " " +
                                std::to_string(text.y + text.height / 2)));
  std::this_thread::sleep_for(1s);
  const auto from = Clock::now();
  std::this_thread::sleep_for(2s);
  const auto within_caret = [&](const ScreenArea& area) {
    return area.x >= caret.x && area.y >= caret.y && area.x + area.width <= caret.x + caret.width &&
           area.y + area.height <= caret.y + caret.height;
  };
  std::size_t count = 0;
  double pixels = 0;
  for (const PaintWatch::Paint& paint : paints.painted(text, from)) {
    if (within_caret(paint.area)) continue;
    ++count;
    pixels += static_cast<double>(paint.area.width) * paint.area.height;
  }
  std::printf("%-40s at rest, the pointer on the text: %zu paints over the editor in 2 s besides the caret's (%.0f kilopixels)\n",
              label, count, pixels / 1000);
}

constexpr std::string_view add_field = R"(
  const field = document.createElement('textarea');
  field.className = 'bench-field';
  Object.assign(field.style, { position: 'fixed', left: '30%', top: '30%', width: '420px', height: '120px', zIndex: 10000,
                               font: '18px sans-serif', background: 'white', color: 'black' });
  document.body.append(field);
  field.focus();
  return null;
)";

constexpr std::string_view field_area = R"(
  const box = document.querySelector('.bench-field').getBoundingClientRect();
  return [box.left, box.top, box.width, box.height];
)";

// Before a document opens: the statistics worker's answers and the page's
// timers wrapped, each with the page's re-render in the microtasks after it.
constexpr std::string_view profile_page = R"(
  const profile = window.benchProfile = { totals: {}, found: [] };
  const stack = [];
  const add = (label, ms) => { profile.totals[label] = (profile.totals[label] || 0) + ms; };
  // Time of `work` itself: what it calls through another wrapped function counts there.
  profile.timed = (label, work) => function (...args) {
    const frame = { inner: 0 };
    stack.push(frame);
    const start = performance.now();
    try {
      return work.apply(this, args);
    } finally {
      const spent = performance.now() - start;
      stack.pop();
      add(label, spent - frame.inner);
      if (stack.length > 0) stack[stack.length - 1].inner += spent;
    }
  };
  // React renders a change of the page's store in a microtask queued meanwhile, so it runs before this one.
  profile.rendered_after = (label, work) => function (...args) {
    try {
      return work.apply(this, args);
    } finally {
      if (stack.length === 0) {
        const end = performance.now();
        queueMicrotask(() => add(label, performance.now() - end));
      }
    }
  };
  const handler = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage');
  Object.defineProperty(Worker.prototype, 'onmessage', {
    configurable: true,
    get() { return handler.get.call(this); },
    set(answer) {
      handler.set.call(this, profile.rendered_after('page re-render after a statistics answer',
        profile.timed('statistics answers: editor and controller', answer)));
    },
  });
  Worker.prototype.postMessage = profile.timed('statistics message to the worker', Worker.prototype.postMessage);
  const later = window.setTimeout;
  window.setTimeout = (work, ...rest) => later(typeof work === 'function'
    ? profile.rendered_after('page re-render after a timer', profile.timed('timers (autosave, caret store, parse pauses)', work))
    : work, ...rest);
  if (window.requestIdleCallback) {
    const idle = window.requestIdleCallback;
    window.requestIdleCallback = (work, options) => idle(profile.timed('background parsing (idle callbacks)', work), options);
  }
  return null;
)";

// Once the document is open: the editor view's update by its parts, and
// `parsed()`, whether the syntax tree covers the whole text.
constexpr std::string_view profile_view = R"(
  const profile = window.benchProfile;
  const view = document.querySelector('.cm-content').cmTile.root.view;
  const wrap = (owner, method, label) => { owner[method] = profile.timed(label, owner[method]); profile.found.push(label); };
  view.observer.flush = profile.rendered_after('page re-render after a key',
    profile.timed('reading the typed text from the page', view.observer.flush));
  view.measure = profile.rendered_after('page re-render after a frame',
    profile.timed('measuring the view (layout read and write)', view.measure));
  wrap(view, 'update', 'view update: the rest');
  wrap(view.viewState, 'update', 'view update: viewport and line heights');
  wrap(view.docView, 'update', 'view update: DOM');
  wrap(Object.getPrototypeOf(view.state), 'applyTransaction', 'state update: the rest');

  // The editor has no other plugin that provides decorations.
  for (const instance of view.plugins) {
    const value = instance.value;
    if (!value || typeof value.update !== 'function') continue;
    const label = 'decorations' in value ? 'view plugin: Markdown decorations'
      : Array.isArray(value.gutters) ? 'view plugin: margins (heading labels, line numbers)'
      : 'view plugins: the others (caret layer, parse scheduling, typewriter)';
    wrap(value, 'update', label);
  }

  const fields = [];
  const seen = new Set();
  const walk = extension => {
    if (!extension || typeof extension !== 'object' || seen.has(extension)) return;
    seen.add(extension);
    if (Array.isArray(extension)) return extension.forEach(walk);
    if (typeof extension.updateF === 'function' && typeof extension.createF === 'function') return void fields.push(extension);
    if ('inner' in extension) walk(extension.inner);
    if ('extension' in extension) walk(extension.extension);
    if (extension.facet) walk(extension.facet.extensions);
  };
  walk(view.state.config.base);
  for (const [, extension] of view.state.config.compartments) walk(extension);
  const kinds = ['size', 'leading', 'gap', 'width', 'indent', 'align'];
  for (const field of fields) {
    const value = view.state.field(field, false);
    if (value?.tree && value?.context) profile.parsed = () => view.state.field(field).tree.length === view.state.doc.length;
    const label = value?.tree && value?.context ? 'state: syntax tree (incremental parse)'
      : Array.isArray(value?.done) && Array.isArray(value?.undone) ? 'state: undo history'
      : value && Object.getPrototypeOf(value) === Object.prototype && Object.keys(value).length > 0 &&
        Object.keys(value).every(kind => kinds.includes(kind)) ? 'state: style bands moved with the edit'
      : 'state: the other fields';
    wrap(field, 'updateF', label);
  }
  for (const value of view.state.config.staticValues) {
    if (!Array.isArray(value)) continue;
    value.forEach((listener, index) => {
      if (typeof listener === 'function' && String(listener).includes('on_update')) {
        wrap(value, index, 'editor object per update (edit list, status, autosave planning, bands check)');
      }
    });
  }
  return profile.found;
)";

void print_profile(AppRun& app, const char* label, int keys) {
  const penwick::json::Value totals = page_value(app, "return Object.entries(window.benchProfile.totals).sort((a, b) => b[1] - a[1]);");
  double sum = 0;
  for (const penwick::json::Value& entry : totals.items()) sum += entry.items()[1].number();
  std::printf("profile, %s: %.2f ms of page script per key over %d keys\n", label, sum / keys, keys);
  for (const penwick::json::Value& entry : totals.items()) {
    const double ms = entry.items()[1].number();
    const std::string name(entry.items()[0].string());
    std::printf("  %5.1f %%  %6.3f ms/key  %s\n", sum > 0 ? 100 * ms / sum : 0.0, ms / keys, name.c_str());
  }
}

void check_typed(const Profile& profile, const Manuscript& manuscript) {
  const fs::path file = profile.library() / manuscript.name;
  const std::string expected = manuscript.text + manuscript.typed;
  if (!eventually([&] { return penwick::testing::read_bytes(file) == expected; }, 30s)) {
    const std::string held = penwick::testing::read_bytes(file);
    throw Stop(manuscript.name + " does not hold what was typed into it: it ends with \"" +
               held.substr(held.size() - std::min<std::size_t>(held.size(), 80)) + "\"");
  }
}

void measure(AppRun& app, XScreen& screen, PaintWatch& paints, Manuscript& manuscript, const char* label) {
  const double opened = open(app, manuscript);
  std::printf("%-40s open %7.1f ms\n", label, opened);
  caret_to_end(app);
  print_paints_at_rest(app, screen, paints, label);
  print_typing(label, type_steadily(app, screen, paints, editor_text, std::string(300, 'a')));
  manuscript.typed += std::string(300, 'a');
  const Spread editor = key_to_pixels(app, screen, 'b', 40, caret_lines);
  manuscript.typed += std::string(40, 'b');
  page(app, add_field);
  const Spread field = key_to_pixels(app, screen, 'c', 40, field_area);
  page(app, "document.querySelector('.bench-field').remove(); return null;");
  std::printf("%-40s key to changed pixels over %zu keys: editor median %5.1f p95 %5.1f ms; plain text field in the same window "
              "median %5.1f p95 %5.1f ms (%.1f x)\n",
              label, editor.count, editor.median, editor.p95, field.median, field.p95, editor.median / field.median);
}

void profile_typing(AppRun& app, XScreen& screen, PaintWatch& paints, Manuscript& manuscript, const char* label) {
  open(app, manuscript);
  page(app, profile_view);
  caret_to_end(app);
  // The text just opened is parsed in the background up to the caret: that is the opening's work, not the keys'.
  wait_for(app, "window.benchProfile.parsed()", "the text parsed to its end", 120s);
  page(app, "window.benchProfile.totals = {}; return null;");
  constexpr int keys = 200;
  type_steadily(app, screen, paints, editor_text, std::string(keys, 'd'));
  manuscript.typed += std::string(keys, 'd');
  // The run's last statistics answer and autosave are part of its keys' work.
  wait_for(app, "document.querySelector('.save-state')?.textContent === '已保存'", "the last autosave");
  print_profile(app, label, keys);
}

void run() {
  penwick::testing::TempFolder home;
  const Profile profile{home.path()};
  std::filesystem::create_directories(profile.library());
  Manuscript small{"small.md", "短稿：一万字的山路", {}, {}};
  small.text = manuscript(small.first_line, 10'000);
  Manuscript big{"big.md", "长稿：一百万字的山路", {}, {}};
  big.text = manuscript(big.first_line, 1'000'000);
  Manuscript hostile{"hostile.md", "恶意段落：十六万字节的链接开头", {}, {}};
  hostile.text = hostile_manuscript(hostile.first_line);
  for (const Manuscript* each : {&small, &big, &hostile}) penwick::testing::write_bytes(profile.library() / each->name, each->text);

  AppRun app(profile);
  wait_for(app, "document.querySelector('[data-tree-rel=\"big.md\"]') !== null", "the library tree", 60s);
  store_bands(profile, small);
  store_bands(profile, big);
  XScreen screen = open_screen();
  const auto paints = watch_paints();
  focus_window(app);

  measure(app, screen, *paints, small, "10,000 characters");
  measure(app, screen, *paints, big, "1,000,000 characters, 500 chapters");
  const double opened = open(app, hostile);
  std::printf("%-40s open %7.1f ms\n", "one 160 KB hostile paragraph", opened);
  caret_to_end(app);
  print_typing("one 160 KB hostile paragraph", type_steadily(app, screen, *paints, editor_text, std::string(300, 'a')));
  hostile.typed += std::string(300, 'a');

  page(app, profile_page);
  profile_typing(app, screen, *paints, small, "10,000 characters");
  profile_typing(app, screen, *paints, big, "1,000,000 characters");

  for (const Manuscript* each : {&small, &big, &hostile}) check_typed(profile, *each);
  std::printf("every manuscript holds exactly what was typed into it\n");
}

}  // namespace

// With no argument every part runs; "editor" or "engine" runs that part alone.
int main(int argc, char** argv) {
  const std::string_view part = argc > 1 ? argv[1] : "";
  if (argc > 2 || (!part.empty() && part != "editor" && part != "engine")) {
    std::fprintf(stderr, "usage: window_bench [editor | engine]\n");
    return 2;
  }
  return run_window_bench([part] {
    if (part != "engine") run();
    if (part != "editor") type_through_an_engine();
  });
}
