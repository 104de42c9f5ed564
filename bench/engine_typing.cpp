#include "engine_typing.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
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
std::string fault_in(Typed typed, const std::string& before, const std::string& keys, const std::string& after) {
  if (typed == Typed::as_text) return after == before + keys ? "" : "the text is not what was typed";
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
  const Typed typed = writer.engine ? Typed::through_pinyin : Typed::as_text;
  Run run;
  run.times = time_typing(*writer.app, screen, paints, editor_text, keys, typed);
  run.settled = settle(writer, watch, run.times.last_sent);
  // A file that did not settle in time is slowness, which the figures show.
  if (run.settled.after_last_key_ms) run.fault = fault_in(typed, writer.text, keys, run.settled.text);
  writer.text = run.settled.text;
  return run;
}

// The peer that shows what the engine costs any program: a plain GTK view
// (engine_alone.cpp) typed through a bus, daemon and engine of its own,
// started and set as the writer's are. Not the writer's own daemon: the
// engine learns from what it is typed, and each round types the same words
// into every program, so a shared engine would learn in one program the
// words the next is about to type.
class EngineAlone {
 public:
  EngineAlone() : engine_(Engine::ibus_libpinyin, folder_.path() / "input-method") {
    std::vector<std::string> environment = display_environment();
    const std::vector<std::string> input_method = engine_.environment();
    environment.insert(environment.end(), input_method.begin(), input_method.end());
    environment.push_back("HOME=" + folder_.path().string());
    // What the window asks of every input method: each key answered in order.
    environment.emplace_back("IBUS_ENABLE_SYNC_MODE=1");
    program_ = start_with_driver({PENWICK_ENGINE_ALONE, keys_file().string(), committed_file().string()},
                                 std::move(environment), (folder_.path() / "output.txt").string());
    const std::string find = "xdotool search --onlyvisible --pid " + std::to_string(program_) + " 2>/dev/null | head -n 1";
    if (!eventually([&] { return !(window_ = run_command(find)).empty(); }, 120s)) {
      throw Stop("the engine alone's view never showed");
    }
  }
  ~EngineAlone() {
    ::kill(program_, SIGKILL);
    ::waitpid(program_, nullptr, 0);
  }
  EngineAlone(const EngineAlone&) = delete;
  EngineAlone& operator=(const EngineAlone&) = delete;

  // `keys` typed into the view, every key timed: sent to read (the arrival),
  // read to the engine's answer (the handling), sent to the answer (the
  // total); the text is what the engine committed, checked as the writer's.
  Run type(XScreen& screen, const std::string& keys) {
    focus_window(window_);
    const std::vector<Clock::time_point> sent = send_keys(screen, keys);
    std::vector<Answer> answers;
    if (!eventually([&] { return (answers = new_answers()).size() >= keys.size(); }, 5min)) {
      throw Stop("in 5 min the engine alone answered " + std::to_string(answers.size()) + " of " +
                 std::to_string(keys.size()) + " keys");
    }
    keys_read_ += keys.size();
    Run run;
    const auto at = [](long long nanoseconds) { return Clock::time_point(std::chrono::nanoseconds(nanoseconds)); };
    for (std::size_t key = 0; key < keys.size(); ++key) {
      const auto [character, read, answer] = answers[key];
      if (character != static_cast<unsigned char>(keys[key])) {
        throw Stop("key " + std::to_string(key + 1) + " (" + keys[key] + ") reached the engine alone's view as character " +
                   std::to_string(character));
      }
      run.times.timed.push_back(key);
      run.times.arrival.push_back(milliseconds(at(read) - sent[key]));
      run.times.handling.push_back(milliseconds(at(answer) - at(read)));
      run.times.total.push_back(milliseconds(at(answer) - sent[key]));
    }
    const std::string committed = penwick::testing::read_bytes(committed_file());
    run.settled.text = committed.substr(committed_read_);
    committed_read_ = committed.size();
    run.fault = fault_in(Typed::through_pinyin, "", keys, run.settled.text);
    return run;
  }

 private:
  [[nodiscard]] fs::path keys_file() const { return folder_.path() / "keys"; }
  [[nodiscard]] fs::path committed_file() const { return folder_.path() / "committed"; }

  // A key as the view read it: its character, when it was read and when the
  // engine answered, in nanoseconds of the bench's clock.
  struct Answer {
    long long character = 0;
    long long read = 0;
    long long answered = 0;
  };

  // The keys answered since the last run, whole lines only.
  [[nodiscard]] std::vector<Answer> new_answers() const {
    std::istringstream lines(penwick::testing::read_bytes(keys_file()));
    std::vector<Answer> answers;
    std::string line;
    for (std::size_t index = 0; std::getline(lines, line) && !lines.eof(); ++index) {
      Answer answer;
      if (index >= keys_read_ && std::istringstream(line) >> answer.character >> answer.read >> answer.answered) {
        answers.push_back(answer);
      }
    }
    return answers;
  }

  penwick::testing::TempFolder folder_;
  InputEngine engine_;
  pid_t program_ = -1;
  std::string window_;
  std::size_t keys_read_ = 0;
  std::size_t committed_read_ = 0;
};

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
    add_times(run, keys_timed, keys_typed);
    settled_ms.push_back(run.settled.after_last_key_ms);
    if (sample.empty()) sample = text;
  }

  // The times and the fault alone, for the engine alone, which saves nothing.
  void add_times(const Run& run, const std::vector<std::size_t>& keys_timed, std::size_t keys_typed) {
    for (const std::size_t key : keys_timed) {
      const auto at = static_cast<std::size_t>(std::ranges::find(run.times.timed, key) - run.times.timed.begin());
      arrival.push_back(run.times.arrival.at(at));
      total.push_back(run.times.total.at(at));
      handling.push_back(run.times.handling.at(at));
    }
    keys += keys_typed;
    if (!run.fault.empty()) faults.push_back(run.fault);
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

// The engine alone's row, its figures under the engine's.
void print_alone_row(const char* what, const Spread& figures, const char* note) {
  std::printf("  %-34s %7.1f %7.1f ms   %s\n", what, figures.median, figures.p95, note);
}

// The engine alone beside the room the goal (through the engine within 1.5x
// of without, median and p95) leaves the engine over the window's own time.
void print_engine_alone(const Runs& alone, const Runs& plain) {
  const Spread without = spread_of(plain.total);
  const Spread room{.median = without.median / 2, .p95 = without.p95 / 2};
  const Spread answer = spread_of(alone.total);
  print_alone_row("engine alone, key sent to the view", spread_of(alone.arrival), "(plain GTK view, its own ibus-libpinyin)");
  print_alone_row("engine alone, key sent to answer", answer, "(its first preedit or commit)");
  print_alone_row("engine's room within the 1.5x goal", room, "(0.5x of key sent to painted without it)");
  std::printf("  the engine alone takes %.2fx (median) and %.2fx (p95) of that room\n", answer.median / room.median,
              answer.p95 / room.p95);
}

void print_phase(const char* phase, const std::string& load_before, const Runs& engine, const Runs& plain, const Runs& alone) {
  std::printf("typing through an engine, %s: load %s at the start, %s at the end\n", phase, load_before.c_str(),
              load_average().c_str());
  std::printf("  %zu of %zu keys told apart on the page through the engine (a letter that leaves the first\n"
              "  candidate as it was shows nothing), and the same keys without it and to the engine alone\n",
              engine.arrival.size(), engine.keys);
  std::printf("  %-34s %-20s %-20s %s\n", "", "ibus-libpinyin", "no input method", "ratio");
  std::printf("  %-34s %7s %7s      %7s %7s      %6s %6s\n", "", "median", "p95", "median", "p95", "median", "p95");
  print_spread_row("key sent to keydown", engine.arrival, plain.arrival);
  print_spread_row("key sent to painted", engine.total, plain.total);
  print_spread_row("keydown to painted", engine.handling, plain.handling);
  print_engine_alone(alone, plain);
  std::printf("  file settled after the last key: ibus-libpinyin %s; no input method %s\n", settle_figures(engine).c_str(),
              settle_figures(plain).c_str());
  std::printf("  ibus-libpinyin's text ends: %s\n", ending(engine.sample).c_str());
}

constexpr int keys_per_run = 300;

constexpr const char* alone_label = "engine alone";

// Two rounds, the programs in turn and then the other way round, so that a
// change of the machine's load falls on all alike.
void measure_phase(const char* phase, Writer& engine, Writer& plain, EngineAlone& alone, XScreen& screen, PaintWatch& paints,
                   Story& story, std::vector<std::string>& faults) {
  const std::string load_before = load_average();
  Runs through;
  Runs without;
  Runs alone_runs;
  for (const bool reversed : {false, true}) {
    const std::string keys = story.next(keys_per_run);
    std::optional<Run> engine_run;
    std::optional<Run> plain_run;
    std::optional<Run> alone_run;
    std::vector<std::function<void()>> turns{
        [&] { plain_run.emplace(type_run(plain, screen, paints, keys)); },
        [&] { engine_run.emplace(type_run(engine, screen, paints, keys)); },
        [&] { alone_run.emplace(alone.type(screen, keys)); },
    };
    if (reversed) std::ranges::reverse(turns);
    for (const auto& turn : turns) turn();
    through.add(*engine_run, engine_run->times.timed, keys.size(), engine.text);
    without.add(*plain_run, engine_run->times.timed, keys.size(), plain.text);
    alone_runs.add_times(*alone_run, engine_run->times.timed, keys.size());
  }
  print_phase(phase, load_before, through, without, alone_runs);
  for (const auto& [label, runs] :
       {std::pair{engine.label, &through}, std::pair{plain.label, &without}, std::pair{alone_label, &alone_runs}}) {
    for (const std::string& fault : runs->faults) {
      std::printf("  FAULT (%s): %s\n", label, fault.c_str());
      faults.push_back(std::string(phase) + ", " + label + ": " + fault);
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
  EngineAlone alone;
  XScreen screen = open_screen();
  const auto paints = watch_paints();
  Story story;
  // The first keys wait while the engine loads its dictionaries, and the page compiles its handlers.
  std::vector<std::string> faults;
  for (Writer* writer : {&engine, &plain}) {
    const Run run = type_run(*writer, screen, *paints, story.next(40));
    if (!run.fault.empty()) throw Stop(std::string("warming up, ") + writer->label + ": " + run.fault);
  }
  // The view's first keys may pass before its input context reaches the daemon: its text is not checked.
  static_cast<void>(alone.type(screen, story.next(40)));
  measure_phase("at rest", engine, plain, alone, screen, *paints, story, faults);
  {
    const e2e::BusyLoops loops(8);
    // The loops' load shows in the load average only over a while; it is there at once.
    std::this_thread::sleep_for(10s);
    measure_phase("beside eight busy loops", engine, plain, alone, screen, *paints, story, faults);
  }
  if (!faults.empty()) {
    std::string all;
    for (const std::string& fault : faults) all += "\n  " + fault;
    throw Stop("typing through an engine left a wrong text:" + all);
  }
}

}  // namespace penwick::bench
