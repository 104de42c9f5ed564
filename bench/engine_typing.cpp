#include "engine_typing.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "text/utf8.hpp"
#include "window_support.hpp"

namespace penwick::bench {
namespace {

using namespace e2e;

// A story in the Pinyin a writer types: each word ended by the space that
// commits the engine's first candidate, punctuation straight after a word,
// and a number key now and then choosing another candidate.
constexpr std::array story{
    "tian kuai hei de shihou ,women cai zoudao shanjiao xia .",
    "laozhang ba che tingzai lubian ,dianle yizhi yan ,shuo :\"jintian jiu zhu zheli ba .\"",
    "wo wen ta haiyou duo yuan ,ta xiaozhe yaotou ,meiyou huida .",
    "yuanchu de cunzi li liangqi le ji2zhan deng ,feng li you chaihuo de weidao .",
    "women zai yihu renjia menkou tingxia ,yige laotaitai duanzhe wan chulai .",
    "ta2kanle women henjiu ,wen :\"nimen shi cong chengli lai de ma ?\"",
    "laozhang shuo women mingtian yizao jiu zou ,zhi zhu yi wan .",
    "natian yeli xiale yu ,wo tang2zai chuang shang tingle henjiu .",
    "dier tian zaoshang ,yuanzi li quan shi shui ,ji zai ni li zoulai zouqu .",
    "laotaitai gei women zhule liang wan mian ,mian shang fangzhe yige jidan .",
    "zou de shihou ,laozhang zai zhuo shang liule ershi kuai qian .",
    "ta zhui chulai ba qian sai hui ta shouli ,shuo shenme ye bu ken shou .",
    "women you zoule san tian ,cai kanjian na tiao he .",
    "heshui hen ji ,qiao yijing duanle yiban .",
    "laozhang dun zai hebian kanle bantian ,shuo :\"deng shui tuile zai guo .\"",
    "wo shuo yaoshi shui yizhi bu tui ne ?ta meiyou shuohua !",
};

// The story's keys, told on from where the last part ended.
class Story {
 public:
  // At least `count` keys, up to the end of a word or a punctuation mark, so
  // that no composition is open after the last of them.
  std::string next(std::size_t count) {
    std::string keys;
    while (keys.size() < count || !ends_a_pinyin_word(keys.back())) {
      keys += story[sentence_][at_];
      if (story[sentence_][++at_] == '\0') {
        at_ = 0;
        sentence_ = (sentence_ + 1) % story.size();
      }
    }
    return keys;
  }

 private:
  std::size_t sentence_ = 0;
  std::size_t at_ = 0;
};

constexpr std::string_view manuscript_name = "novel.md";

// One program and the manuscript typed into.
struct Writer {
  const char* label;
  penwick::testing::TempFolder home;
  Profile profile{home.path()};
  std::unique_ptr<InputEngine> engine;  // none: the program has no input method
  std::unique_ptr<AppRun> app;
  std::string text;  // the manuscript's text as last settled

  [[nodiscard]] fs::path file() const { return profile.library() / manuscript_name; }
};

void start(Writer& writer, const std::string& text, bool through_engine) {
  writer.text = text;
  fs::create_directories(writer.profile.library());
  penwick::testing::write_bytes(writer.file(), text);
  // GTK's plain module, never one that its choice by language would make an engine's.
  std::vector<std::string> environment{"GTK_IM_MODULE=gtk-im-context-simple"};
  if (through_engine) {
    writer.engine = std::make_unique<InputEngine>(Engine::ibus_libpinyin, writer.home.path() / "input-method");
    environment = writer.engine->environment();
  }
  writer.app = std::make_unique<AppRun>(writer.profile, std::vector<std::string>{}, true, environment);
  const std::string row = "document.querySelector('[data-tree-rel=" + js_literal(manuscript_name) + "]') !== null";
  wait_for(*writer.app, row, "the library tree", 120s);
  const std::string first_line = text.substr(0, text.find('\n'));
  static_cast<void>(open_from_tree(*writer.app, manuscript_name, first_line, penwick::text::utf16_units(text)));
}

// A settled run: the text the file came to hold, and when, after its last key.
struct Settled {
  std::string text;
  std::optional<double> after_last_key_ms;  // none: not within the waits
};

constexpr std::string_view editor_view = "document.querySelector('.cm-content').cmTile.root.view";

// Once no composition is open and the editor has saved, the file holds the
// editor's text: the moment it first did. Waits long for a loaded machine,
// and answers the editor's text in any case.
Settled settle(Writer& writer, FileWatch& watch, Clock::time_point last_key) {
  const std::string quiet =
      "!" + std::string(editor_view) + ".composing && document.querySelector('.save-state')?.textContent === '已保存'";
  const bool saved = writer.app->page_eventually(quiet, 5min);
  Settled settled;
  settled.text = page_value(*writer.app, "return " + std::string(editor_view) + ".state.doc.toString();").string();
  std::optional<Clock::time_point> held;
  if (saved && eventually([&] { return (held = watch.first_holding(settled.text)).has_value(); }, 60s)) {
    settled.after_last_key_ms = milliseconds(*held - last_key);
  }
  return settled;
}

// What is wrong with the text the run left, or "".
std::string fault_in(const Writer& writer, const std::string& before, const std::string& keys, const std::string& after) {
  if (!writer.engine) return after == before + keys ? "" : "the text is not what was typed";
  if (!after.starts_with(before)) return "the text before the caret changed";
  const std::string_view added = std::string_view(after).substr(before.size());
  if (std::ranges::any_of(added, [](char c) { return c >= 'a' && c <= 'z'; })) return "letters of the Pinyin were left over";
  return added.empty() ? "the engine committed nothing" : "";
}

// One writer's run: `keys` typed at the end of the manuscript, timed, settled and checked.
struct Run {
  KeyTimes times;
  Settled settled;
  std::string fault;
};

Run type_run(Writer& writer, XScreen& screen, PaintWatch& paints, const std::string& keys) {
  focus_window(*writer.app);
  caret_to_end(*writer.app);
  FileWatch watch(writer.file());
  Run run;
  run.times = time_typing(*writer.app, screen, paints, editor_text, keys, writer.engine ? Typed::through_pinyin : Typed::as_text);
  run.settled = settle(writer, watch, run.times.last_sent);
  // A file that did not settle in time is slowness, which the figures show.
  if (run.settled.after_last_key_ms) run.fault = fault_in(writer, writer.text, keys, run.settled.text);
  writer.text = run.settled.text;
  return run;
}

// The runs of one writer in one phase: the keys timed through the engine,
// and the same keys of the program without one.
struct Runs {
  std::vector<double> arrival;
  std::vector<double> total;
  std::vector<double> handling;
  std::size_t keys = 0;
  std::vector<std::optional<double>> settled_ms;
  std::vector<std::string> faults;
  std::string sample;  // the first run's text, as it ends

  void add(const Run& run, const std::vector<std::size_t>& keys_timed, std::size_t keys_typed, const std::string& text) {
    for (const std::size_t key : keys_timed) {
      const auto at = static_cast<std::size_t>(std::ranges::find(run.times.timed, key) - run.times.timed.begin());
      arrival.push_back(run.times.arrival.at(at));
      total.push_back(run.times.total.at(at));
      handling.push_back(run.times.handling.at(at));
    }
    keys += keys_typed;
    settled_ms.push_back(run.settled.after_last_key_ms);
    if (!run.fault.empty()) faults.push_back(run.fault);
    if (sample.empty()) sample = text;
  }
};

std::string settle_figures(const Runs& runs) {
  std::string figures;
  for (const auto& settled : runs.settled_ms) {
    char figure[32];
    if (settled) std::snprintf(figure, sizeof figure, "%.2f s", *settled / 1000);
    else std::snprintf(figure, sizeof figure, "not within 5 min");
    figures += (figures.empty() ? "" : ", ") + std::string(figure);
  }
  return figures;
}

// The last forty characters of `text`, for a glance at what the engine committed.
std::string ending(const std::string& text) {
  std::size_t from = text.size();
  for (int characters = 0; from > 0 && characters < 40; ++characters) {
    do --from;
    while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80);
  }
  return text.substr(from);
}

void print_spread_row(const char* what, const std::vector<double>& engine, const std::vector<double>& plain) {
  const Spread through = spread_of(engine);
  const Spread without = spread_of(plain);
  std::printf("  %-34s %7.1f %7.1f ms   %7.1f %7.1f ms   %5.2fx %5.2fx\n", what, through.median, through.p95, without.median,
              without.p95, through.median / without.median, through.p95 / without.p95);
}

void print_phase(const char* phase, const std::string& load_before, const Runs& engine, const Runs& plain) {
  std::printf("typing through an engine, %s: load %s at the start, %s at the end\n", phase, load_before.c_str(),
              load_average().c_str());
  std::printf("  %zu of %zu keys told apart on the page through the engine (a letter that leaves the first candidate as it was "
              "shows nothing), and the same keys without it\n",
              engine.arrival.size(), engine.keys);
  std::printf("  %-34s %-20s %-20s %s\n", "", "ibus-libpinyin", "no input method", "ratio");
  std::printf("  %-34s %7s %7s      %7s %7s      %6s %6s\n", "", "median", "p95", "median", "p95", "median", "p95");
  print_spread_row("key sent to keydown", engine.arrival, plain.arrival);
  print_spread_row("key sent to painted", engine.total, plain.total);
  print_spread_row("keydown to painted", engine.handling, plain.handling);
  std::printf("  file settled after the last key: ibus-libpinyin %s; no input method %s\n", settle_figures(engine).c_str(),
              settle_figures(plain).c_str());
  std::printf("  ibus-libpinyin's text ends: %s\n", ending(engine.sample).c_str());
}

constexpr int keys_per_run = 300;

// Two rounds, the programs in turn and then the other way round, so that a
// change of the machine's load falls on both alike.
void measure_phase(const char* phase, Writer& engine, Writer& plain, XScreen& screen, PaintWatch& paints, Story& story,
                   std::vector<std::string>& faults) {
  const std::string load_before = load_average();
  Runs through;
  Runs without;
  for (const bool engine_first : {false, true}) {
    const std::string keys = story.next(keys_per_run);
    std::optional<Run> engine_run;
    std::optional<Run> plain_run;
    for (Writer* writer : engine_first ? std::array{&engine, &plain} : std::array{&plain, &engine}) {
      (writer == &engine ? engine_run : plain_run).emplace(type_run(*writer, screen, paints, keys));
    }
    through.add(*engine_run, engine_run->times.timed, keys.size(), engine.text);
    without.add(*plain_run, engine_run->times.timed, keys.size(), plain.text);
  }
  print_phase(phase, load_before, through, without);
  for (const auto& [writer, runs] : {std::pair{&engine, &through}, std::pair{&plain, &without}}) {
    for (const std::string& fault : runs->faults) {
      std::printf("  FAULT (%s): %s\n", writer->label, fault.c_str());
      faults.push_back(std::string(phase) + ", " + writer->label + ": " + fault);
    }
  }
}

}  // namespace

void type_through_an_engine() {
  const std::string text = chinese_manuscript(10'000);
  Writer engine{"ibus-libpinyin"};
  Writer plain{"no input method"};
  start(engine, text, true);
  start(plain, text, false);
  XScreen screen = open_screen();
  const auto paints = watch_paints();
  Story story;
  // The first keys wait while the engine loads its dictionaries, and the page compiles its handlers.
  std::vector<std::string> faults;
  for (Writer* writer : {&engine, &plain}) {
    const Run run = type_run(*writer, screen, *paints, story.next(40));
    if (!run.fault.empty()) throw Stop(std::string("warming up, ") + writer->label + ": " + run.fault);
  }
  measure_phase("at rest", engine, plain, screen, *paints, story, faults);
  {
    const BusyLoops loops(8);
    // The loops' load shows in the load average only over a while; it is there at once.
    std::this_thread::sleep_for(10s);
    measure_phase("beside eight busy loops", engine, plain, screen, *paints, story, faults);
  }
  if (!faults.empty()) {
    std::string all;
    for (const std::string& fault : faults) all += "\n  " + fault;
    throw Stop("typing through an engine left a wrong text:" + all);
  }
}

}  // namespace penwick::bench
