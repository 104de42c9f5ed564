// Quitting and a dying page in the real window: exit requests made right
// after typing, close together, by every way there is, keep every character
// typed; a quit whose save failed keeps the window; a page that keeps silent
// is waited for until the writer gives up on it, and one that answers while
// the writer is asked gets what was held for it, and what was typed under
// the question, before it saves; a page whose process dies is
// covered by the window at once, which refuses keys until the page is back;
// a restarted page reopens the manuscript that was open, or none, and one
// that dies again while it reopens its manuscript comes back without it.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;

constexpr std::string_view shown_text = "document.querySelector('.cm-content').textContent";

// A library with one manuscript, "甲.md", of `characters` characters in all.
struct OneManuscript {
  TempFolder home;
  Profile profile{home.path()};
  fs::path path = profile.library() / "甲.md";
  std::string row = "[data-tree-rel=\"甲.md\"]";

  explicit OneManuscript(std::size_t characters) {
    fs::create_directories(profile.library());
    std::string text = "甲稿\n";
    const std::string line = "山路上的雾一点一点散开，他们走了很久，终于看见了村口的那棵老树。\n";  // 33 characters
    for (std::size_t count = 3; count + 33 <= characters; count += 33) text += line;
    penwick::testing::write_bytes(path, text);
  }

  // Opens the manuscript and puts the caret at its end.
  void open(AppRun& app) {
    EXPECT_TRUE(app.page_eventually("document.querySelector('" + row + "') !== null", 60s));
    click_on(app, row);
    EXPECT_TRUE(app.page_eventually(std::string(shown_text) + ".startsWith('甲稿')", 60s));
    press_keys(app, "ctrl+End");
  }
};

// Counts the quit requests the page receives (the quit events and Quit from the menu), passing them on.
void count_quits(AppRun& app) {
  app.eval(R"(window.quits = 0;
              const emit = window.__penwickEmit;
              Object.defineProperty(window, '__penwickEmit', {configurable: true, value: (name, payload) => {
                if (name === 'writer-quit' || name === 'window:close-requested' ||
                    (name === 'writer-menu' && payload === 'quit')) ++window.quits;
                emit(name, payload);
              }});
              return null;)");
}

// The ways to ask for an exit: each types `typed` into the window and makes
// two requests `gap` apart right after the last key.
struct ExitWay {
  const char* name;
  std::function<void(AppRun&, const std::string& typed, std::chrono::milliseconds gap)> type_and_ask_twice;
};

ExitWay by_keys(const char* name, const char* keys) {
  return {name, [keys](AppRun& app, const std::string& typed, std::chrono::milliseconds gap) {
            const std::string key = std::string("key --clearmodifiers ") + keys;
            type_then(app, typed, key + " sleep " + seconds_text(gap) + " " + key);
          }};
}

const ExitWay by_ctrl_q = by_keys("Ctrl+Q", "ctrl+q");
const ExitWay by_alt_f4 = by_keys("Alt+F4", "alt+F4");
const ExitWay by_sigterm{"SIGTERM", [](AppRun& app, const std::string& typed, std::chrono::milliseconds gap) {
                           in_window(app, "type --delay 5 '" + typed + "'");
                           app.send_signal(SIGTERM);
                           std::this_thread::sleep_for(gap);  // the gap is what is tried, not a wait
                           app.send_signal(SIGTERM);
                         }};
const ExitWay exit_ways[] = {by_ctrl_q, by_alt_f4, by_sigterm};

TEST(Quit, TwoExitRequestsRightAfterTypingKeepEveryCharacter) {
  const struct {
    const char* name;
    std::size_t characters;
  } manuscripts[] = {{"small", 3}, {"2,000,000 characters", 2'000'000}};
  const std::chrono::milliseconds gaps[] = {0ms, 200ms, 1000ms};
  for (const auto& manuscript : manuscripts) {
    for (const ExitWay& way : exit_ways) {
      for (const auto gap : gaps) {
        SCOPED_TRACE(std::string(manuscript.name) + ", " + way.name + ", " + std::to_string(gap.count()) + " ms");
        OneManuscript library(manuscript.characters);
        const std::string before = read_bytes(library.path);
        const std::string typed = "Q" + std::to_string(gap.count()) + "-abcdefghijklmnopqrstuvwxyz";
        {
          AppRun app(library.profile);
          library.open(app);
          way.type_and_ask_twice(app, typed, gap);
          EXPECT_EQ(app.wait_exit(60s), 0);
        }
        const std::string after = read_bytes(library.path);
        EXPECT_EQ(after.size(), before.size() + typed.size());
        EXPECT_TRUE(after.ends_with(typed)) << after.substr(after.size() - std::min<std::size_t>(after.size(), 60));
      }
    }
  }
}

// While saving fails, however many requests come, the window stays with
// what was typed; once saving works again, a request saves it and ends.
TEST(Quit, RequestsAfterAFailedSaveKeepTheWindowUntilTheTextIsOnDisk) {
  for (const ExitWay& way : exit_ways) {
    SCOPED_TRACE(way.name);
    OneManuscript library(3);
    AppRun app(library.profile);
    library.open(app);
    count_quits(app);
    fs::permissions(library.path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Apart, as two signals at once are one to the process.
    way.type_and_ask_twice(app, "Kept-in-the-window", 200ms);
    EXPECT_TRUE(app.page_eventually("window.quits === 2 && document.querySelector('.error-banner') !== null"));
    EXPECT_TRUE(app.page_eventually("document.querySelector('.save-state').textContent === '保存失败'"));
    // A third request, long after: the page answers, so it is asked again.
    app.send_signal(SIGTERM);
    EXPECT_TRUE(app.page_eventually("window.quits === 3"));
    EXPECT_TRUE(app.page_eventually(std::string(shown_text) + ".includes('Kept-in-the-window')"));
    EXPECT_TRUE(app.running());
    EXPECT_EQ(read_bytes(library.path), "甲稿\n");

    fs::permissions(library.path, fs::perms::owner_read | fs::perms::owner_write);
    app.send_signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(30s), 0);
    EXPECT_EQ(read_bytes(library.path), "甲稿\nKept-in-the-window");
  }
}

// Switches the page's language and theme through the menu's own ids and
// waits until the window has them too: the page's last `appearance` call
// has answered with both. What the window shows by itself (its cover, its
// question) follows that call, which can come well after the page's own look.
void switch_look(AppRun& app, bool english, bool night) {
  app.eval(std::string(R"(if (!window.appearances) {
                window.appearances = {sent: 0, answered: 0, last: null};
                const fetch_for_real = window.fetch;
                window.fetch = (url, init) => {
                  if (!String(url).includes('/__ipc/appearance')) return fetch_for_real(url, init);
                  const call = ++window.appearances.sent;
                  window.appearances.last = JSON.parse(init.body);
                  return fetch_for_real(url, init).finally(() => {
                    window.appearances.answered = Math.max(window.appearances.answered, call);
                  });
                };
              }
              window.__penwickEmit('writer-menu', ')") +
           (night ? "night" : "day") + "'); window.__penwickEmit('writer-menu', '" + (english ? "en" : "zh") +
           "'); return null;");
  const std::string flags = std::string(english ? "true" : "false") + " && window.appearances.last.dark === " +
                            (night ? "true" : "false");
  EXPECT_TRUE(app.page_eventually("window.appearances.answered === window.appearances.sent && "
                                  "window.appearances.last !== null && window.appearances.last.en === " + flags))
      << app.eval("return window.appearances;");
}

// The window of the question titled `title`; "" while none shows.
std::string question_window(const std::string& title) {
  return run_command("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n 1");
}

// Waits up to `limit` for the question titled `title`; its window, "" when it never showed.
std::string awaited_question(const std::string& title, std::chrono::milliseconds limit) {
  std::string window;
  eventually([&] { return !(window = question_window(title)).empty(); }, limit);
  return window;
}

void answer_question(const std::string& window, const std::string& keys) {
  static_cast<void>(run_command("xdotool windowactivate --sync " + window + " key --clearmodifiers " + keys));
}

bool process_ended(pid_t process) { return ::kill(process, 0) != 0; }

// Stops the page's process, then types `typed` and asks twice, 200 ms
// apart (two signals at once are one to the process); the stopped process,
// -1 when there was none to stop.
pid_t stop_page_then_type_and_ask_twice(AppRun& app, const ExitWay& way, const std::string& typed) {
  const pid_t page = app.page_process();
  if (page <= 0 || ::kill(page, SIGSTOP) != 0) return -1;
  way.type_and_ask_twice(app, typed, 200ms);
  return page;
}

constexpr std::string_view question_zh = "Penwick 没有响应";
constexpr std::string_view question_en = "Penwick is not responding";

// A page that keeps silent after two exit requests is never given up on by
// the program: past its patience the writer is asked, in the page's
// language, and waiting keeps the window until the page has saved.
// Quitting without saving ends the program and its page process at once.
TEST(Quit, ASilentPageIsWaitedForUntilTheWriterGivesUpOnIt) {
  {
    SCOPED_TRACE("wait, then the page resumes");
    OneManuscript library(3);
    AppRun app(library.profile);
    library.open(app);
    const auto first_request = std::chrono::steady_clock::now();
    const pid_t page = stop_page_then_type_and_ask_twice(app, by_alt_f4, "W1-waited");
    ASSERT_GT(page, 0);
    const std::string question = awaited_question(std::string(question_zh), 60s);
    const auto asked_after = std::chrono::steady_clock::now() - first_request;
    ASSERT_FALSE(question.empty()) << "no question within a minute; the program "
                                   << (app.running() ? "still runs" : "ended");
    EXPECT_GE(asked_after, 9s) << "asked before the page had its ten seconds";
    EXPECT_TRUE(app.running());
    screenshot("quit-not-responding-zh-CN-day");
    // Return answers with the focused default: waiting.
    answer_question(question, "Return");
    EXPECT_TRUE(eventually([&] { return question_window(std::string(question_zh)).empty(); }, 10s));
    EXPECT_TRUE(app.running()) << "the program ended although the writer chose to wait";
    ::kill(page, SIGCONT);
    EXPECT_EQ(app.wait_exit(60s), 0);
    EXPECT_EQ(read_bytes(library.path), "甲稿\nW1-waited");
  }
  {
    SCOPED_TRACE("wait, asked again, then quit without saving");
    OneManuscript library(3);
    AppRun app(library.profile);
    library.open(app);
    switch_look(app, true, true);
    const pid_t page = stop_page_then_type_and_ask_twice(app, by_sigterm, "W2-lost");
    ASSERT_GT(page, 0);
    std::string question = awaited_question(std::string(question_en), 60s);
    ASSERT_FALSE(question.empty()) << "no question within a minute";
    screenshot("quit-not-responding-en-night");
    answer_question(question, "Escape");
    EXPECT_TRUE(eventually([&] { return question_window(std::string(question_en)).empty(); }, 10s));
    // A further request while the page is still silent asks at once, not
    // after another ten seconds.
    app.send_signal(SIGTERM);
    question = awaited_question(std::string(question_en), 7s);
    ASSERT_FALSE(question.empty()) << "a request after waiting did not ask again at once";
    EXPECT_TRUE(app.running());
    answer_question(question, "alt+q");
    EXPECT_EQ(app.wait_exit(20s), 0);
    EXPECT_TRUE(eventually([&] { return process_ended(page); }, 10s)) << "the stopped page outlived the program";
    if (!process_ended(page)) ::kill(page, SIGKILL);
    EXPECT_EQ(read_bytes(library.path), "甲稿\n");
  }
}

// A page that is slow, not stuck, gets its time: stopped twelve seconds
// after two requests, it saves everything and ends the program. One that
// answers while the question is up takes the question away and the quit
// goes on: here its save fails, which keeps the window and the text, and a
// later request saves it all.
TEST(Quit, ASlowPageIsWaitedForAndTheQuitGoesOnWhenItAnswers) {
  {
    SCOPED_TRACE("stopped twelve seconds");
    OneManuscript library(3);
    AppRun app(library.profile);
    library.open(app);
    const auto stopped = std::chrono::steady_clock::now();
    const pid_t page = stop_page_then_type_and_ask_twice(app, by_ctrl_q, "S1-slow");
    ASSERT_GT(page, 0);
    std::this_thread::sleep_until(stopped + 12s);  // the slowness is what is tried, not a wait
    ::kill(page, SIGCONT);
    EXPECT_EQ(app.wait_exit(60s), 0);
    EXPECT_EQ(read_bytes(library.path), "甲稿\nS1-slow");
  }
  {
    SCOPED_TRACE("asked, then the page answers");
    OneManuscript library(3);
    AppRun app(library.profile);
    library.open(app);
    fs::permissions(library.path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const pid_t page = stop_page_then_type_and_ask_twice(app, by_ctrl_q, "S2-kept");
    ASSERT_GT(page, 0);
    EXPECT_FALSE(awaited_question(std::string(question_zh), 60s).empty()) << "the question never showed";
    ::kill(page, SIGCONT);
    EXPECT_TRUE(eventually([&] { return question_window(std::string(question_zh)).empty(); }, 30s))
        << "the question stays although the page answers";
    EXPECT_TRUE(app.page_eventually("document.querySelector('.save-state').textContent === '保存失败' && " +
                                    std::string(shown_text) + ".endsWith('S2-kept')", 30s));
    EXPECT_TRUE(app.running());

    fs::permissions(library.path, fs::perms::owner_read | fs::perms::owner_write);
    app.send_signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(30s), 0);
    EXPECT_EQ(read_bytes(library.path), "甲稿\nS2-kept");
  }
}

// A stopped page, keys, a click on another manuscript and keys again, then
// two exit requests: when the page answers while the question is up, the
// question goes, and the click and the keys land as after Wait (the click
// opens 乙, the keys after it go there) before the quit saves and ends.
TEST(Quit, InputHeldForAPageThatAnswersTheQuestionAwayLandsBeforeTheQuit) {
  TwoManuscripts library;
  AppRun app(library.profile);
  library.open_first(app);
  const std::string click_on_second = click_at(app, "[data-tree-rel=\"乙.md\"]");
  const pid_t page = app.page_process();
  ASSERT_GT(page, 0);
  ASSERT_EQ(::kill(page, SIGSTOP), 0);
  // xdotool's type takes every argument after it as text: each typing ends a call.
  in_window(app, "type --delay 30 b0pB && xdotool " + click_on_second +
                     " type --delay 30 c0pC && xdotool key --clearmodifiers ctrl+q sleep 0.2 key --clearmodifiers ctrl+q");
  const bool asked = !awaited_question(std::string(question_zh), 60s).empty();
  ::kill(page, SIGCONT);
  ASSERT_TRUE(asked) << "the question never showed";
  EXPECT_EQ(app.wait_exit(60s), 0);
  EXPECT_EQ(read_bytes(library.first), "甲稿\nb0pB");
  EXPECT_EQ(read_bytes(library.second), "c0pC乙稿\n");
}

// A word as the writer types it: Pinyin through an engine, letters without one.
struct Word {
  std::string pinyin;
  std::string chinese;
  std::string letters;
};

class KeysUnderTheQuestion : public ::testing::TestWithParam<std::optional<Engine>> {
 protected:
  OneManuscript library{3};
  std::unique_ptr<InputEngine> engine =
      GetParam() ? std::make_unique<InputEngine>(*GetParam(), library.home.path() / "input-method") : nullptr;

  [[nodiscard]] std::string keys(const Word& word) const { return engine ? word.pinyin : word.letters; }
  [[nodiscard]] std::string text(const Word& word) const { return engine ? word.chinese : word.letters; }
};

// Keys typed into the window while the question is up, after the two
// requests that brought it, are the writer's last words: a page that
// answers later takes them before it saves and ends, as a program that was
// stuck takes the typing waiting for it. Here a click back into 甲's text
// under the question, Ctrl+End and a word, without an input method and
// through both Pinyin engines, where a second word is left open: the quit
// ends it as a plain GTK text view that loses the focus does (ibus-libpinyin
// commits the word, fcitx5 its syllables). The page resumes a little later.
TEST_P(KeysUnderTheQuestion, AreSavedBeforeTheProgramEnds) {
  const Word saved{"women ", "我们", "abc"};
  const Word unsaved{"shijie ", "世界", "def"};
  const Word under_the_question{"nihao ", "你好", "ghi"};
  const std::string left_open = engine ? "tianya" : "";
  const std::string ended = !engine ? "" : *GetParam() == Engine::ibus_libpinyin ? "天涯" : "tian ya";
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};
  library.open(app);
  in_window(app, "type --delay 30 '" + keys(saved) + "'");
  ASSERT_TRUE(eventually([&] { return read_bytes(library.path) == "甲稿\n" + text(saved); }, 30s))
      << read_bytes(library.path);
  in_window(app, "type --delay 30 '" + keys(unsaved) + "'");
  ASSERT_TRUE(app.page_eventually(std::string(shown_text) + ".endsWith(" + js_literal(text(saved) + text(unsaved)) + ")"));
  const Point in_text = point_in(app, ".cm-line");

  const pid_t page = app.page_process();
  ASSERT_GT(page, 0);
  ASSERT_EQ(::kill(page, SIGSTOP), 0);
  press_keys(app, "ctrl+q sleep 0.5 key --clearmodifiers ctrl+q");
  const bool asked = !awaited_question(std::string(question_zh), 60s).empty();
  if (asked) {
    // Under the question, as a writer clicks past it: no window is activated first.
    const std::string typed = keys(under_the_question) + left_open;
    static_cast<void>(run_command("xdotool " + pointer_command(app, in_text, "click 1") +
                                  " key --clearmodifiers ctrl+End type --delay 30 '" + typed + "'"));
    std::this_thread::sleep_for(2s);  // the page's slowness is what is tried, not a wait
  }
  ::kill(page, SIGCONT);
  ASSERT_TRUE(asked) << "the question never showed";
  EXPECT_EQ(app.wait_exit(60s), 0);
  EXPECT_EQ(read_bytes(library.path), "甲稿\n" + text(saved) + text(unsaved) + text(under_the_question) + ended);
}

INSTANTIATE_TEST_SUITE_P(Real, KeysUnderTheQuestion,
                         ::testing::Values(std::nullopt, std::optional{Engine::ibus_libpinyin},
                                           std::optional{Engine::fcitx5_pinyin}),
                         [](const auto& info) {
                           return info.param ? std::string(engine_name(*info.param)) : std::string("no_input_method");
                         });

// Two signals right after the last key: the keys already waiting for the
// window reach the page before the quit's save, also when the window was
// too busy to take them before the signals came (here: stopped meanwhile).
TEST(Quit, SignalsRightAfterTheLastKeyWaitForIt) {
  const std::string typed = "They walked the mountain road for a long time.";
  for (const bool window_busy : {true, false}) {
    SCOPED_TRACE(window_busy ? "the window busy" : "as typed");
    OneManuscript library(3);
    AppRun app(library.profile);
    library.open(app);
    in_window(app, "");
    if (window_busy) app.send_signal(SIGSTOP);
    static_cast<void>(run_command("xdotool type --delay 5 '" + typed + "'"));
    app.send_signal(SIGTERM);
    std::this_thread::sleep_for(50ms);
    app.send_signal(SIGHUP);
    if (window_busy) app.send_signal(SIGCONT);
    EXPECT_EQ(app.wait_exit(60s), 0);
    EXPECT_EQ(read_bytes(library.path), "甲稿\n" + typed);
  }
}

// The page shows at once that it saves, also when the quit waits behind
// earlier work of the page.
TEST(Quit, ThePageShowsAtOnceThatItIsSaving) {
  OneManuscript library(3);
  AppRun app(library.profile);
  library.open(app);
  app.eval(R"(window.statuses = [];
              new MutationObserver(() => window.statuses.push(document.querySelector('.save-state').textContent))
                .observe(document.querySelector('.save-state'), {childList: true, characterData: true, subtree: true});
              const emit = window.__penwickEmit;
              Object.defineProperty(window, '__penwickEmit', {configurable: true, value: (name, payload) => {
                if (name !== 'writer-quit') emit(name, payload);
                else window.heldQuit = () => emit(name, payload);
              }});
              return null;)");
  app.send_signal(SIGTERM);
  EXPECT_TRUE(app.page_eventually("window.heldQuit !== undefined"));
  // Earlier work that holds the page's queue: the quit waits behind it.
  app.eval(R"(const fetch_for_real = window.fetch;
              window.fetch = (url, init) => String(url).includes('/__ipc/window_action')
                ? new Promise(resolve => { window.letClose = () => resolve(fetch_for_real(url, init)); })
                : fetch_for_real(url, init);
              window.heldQuit();
              return null;)");
  EXPECT_TRUE(app.page_eventually("window.statuses.includes('正在保存')", 5s));
  screenshot("quit-saving");
  // The window closes as the call ends, so its answer may never come.
  static_cast<void>(app.try_eval("window.letClose(); return null;", 5s));
  EXPECT_EQ(app.wait_exit(30s), 0);
}

// The share of the window's pixels of `colour` ("#rrggbb"), near enough.
double colour_share(AppRun& app, const std::string& colour) {
  const Box box = window_box(app.window_id());
  const std::string area = std::to_string(box.width) + "x" + std::to_string(box.height) + "+" +
                           std::to_string(box.x) + "+" + std::to_string(box.y);
  const std::string share = run_command("import -window root png:- 2>/dev/null | convert - -crop " + area +
                                        " +repage -fuzz 2% -fill black +opaque '" + colour +
                                        "' -fill white -opaque '" + colour + "' -format '%[fx:mean]' info:");
  return share.empty() ? 0.0 : std::stod(share);
}

void kill_page(AppRun& app) {
  const pid_t page = app.page_process();
  ASSERT_GT(page, 0) << "no page process";
  ASSERT_EQ(::kill(page, SIGKILL), 0);
}

// Kills the page's process and stops the one the window starts in its
// place, long before that page can be back: the window's cover then stays
// while the test looks at it, however slow the machine. The stopped
// process; -1 when none came.
pid_t kill_page_and_hold_the_next(AppRun& app) {
  const pid_t dead = app.page_process();
  if (dead <= 0 || ::kill(dead, SIGKILL) != 0) return -1;
  pid_t next = -1;
  eventually([&] { return (next = app.page_process()) > 0 && next != dead; }, 30s);
  if (next <= 0 || next == dead || ::kill(next, SIGSTOP) != 0) return -1;
  return next;
}

// The colours of the cover in one theme: the page's paper and its danger colour.
struct CoverColours {
  std::string paper;
  std::string refusal;
};

// Waits until the cover fills the window, with the refusal line when
// `refused`; says what it saw last when it does not.
void expect_cover(AppRun& app, const CoverColours& colours, bool refused) {
  double paper = 0;
  double refusal = 0;
  EXPECT_TRUE(eventually(
      [&] {
        paper = colour_share(app, colours.paper);
        refusal = colour_share(app, colours.refusal);
        return paper > 0.97 && (!refused || refusal > 0);
      },
      30s))
      << "last seen: paper " << colours.paper << " on " << paper << " of the window, refusal " << colours.refusal
      << " on " << refusal << (refused ? "" : " (not looked for)");
}

// From the moment the page's process dies the window covers it; keys typed
// meanwhile are refused where the writer sees it; the page comes back with
// the manuscript from disk and takes keys again.
TEST(Restart, AKilledPageIsCoveredAtOnceAndKeysMeanwhileAreRefused) {
  OneManuscript library(3);
  AppRun app(library.profile);
  library.open(app);
  in_window(app, "type --delay 20 'K1-abc'");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.path) == "甲稿\nK1-abc"; }));

  const CoverColours day{"#fdfdfb", "#a63d3b"};
  const pid_t held = kill_page_and_hold_the_next(app);
  ASSERT_GT(held, 0) << "no page process came after the kill";
  expect_cover(app, day, false);
  in_window(app, "type --delay 30 'K2-lost'");
  expect_cover(app, day, true);
  screenshot("quit-restarting-key-refused-zh-CN-day");
  ::kill(held, SIGCONT);

  EXPECT_TRUE(app.page_eventually(std::string(shown_text) + " === '甲稿K1-abc' && "
                                  "document.querySelector('.restart-notice') !== null", 60s));
  EXPECT_TRUE(eventually([&] { return colour_share(app, day.paper) < 0.9; }, 10s)) << "the cover stays";
  in_window(app, "type --delay 20 'K3'");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.path) == "甲稿\nK1-abcK3"; }))
      << read_bytes(library.path);

  // The cover in the night theme and in English.
  switch_look(app, true, true);
  const CoverColours night{"#202320", "#e59b98"};
  const pid_t held_again = kill_page_and_hold_the_next(app);
  ASSERT_GT(held_again, 0) << "no page process came after the second kill";
  expect_cover(app, night, false);
  in_window(app, "type --delay 30 'K4'");
  expect_cover(app, night, true);
  screenshot("quit-restarting-key-refused-en-night");
  ::kill(held_again, SIGCONT);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.restart-notice') !== null", 60s));
  EXPECT_TRUE(eventually([&] { return colour_share(app, night.paper) < 0.9; }, 10s)) << "the cover stays";
}

// A restart reopens the manuscript that was open and names it. A page that
// dies again while it reopens its manuscript comes back without it, names
// it and opens it again at the writer's word. A restart with no manuscript
// open opens none, and a manuscript the writer opens after that is theirs:
// a death soon after reopens it rather than blaming it.
TEST(Restart, ReopensTheManuscriptThatWasOpenOrNone) {
  OneManuscript library(3);
  AppRun app(library.profile);
  library.open(app);
  in_window(app, "type --delay 20 'R1'");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.path) == "甲稿\nR1"; }));
  const std::string reopened =
      std::string(shown_text) + " === '甲稿R1' && document.querySelector('.restart-notice') !== null";
  const auto notice = [&] { return app.eval("return document.querySelector('.restart-notice p').textContent;"); };
  const auto nothing_open = [&] { return app.eval("return document.querySelector('.cm-content') === null;"); };

  kill_page(app);
  EXPECT_TRUE(app.page_eventually(reopened, 60s));
  EXPECT_EQ(notice(), "\"窗口已重新启动，《甲稿》已从磁盘重新读取。最后片刻输入的文字可能缺失。\"");
  screenshot("quit-reopened-zh-CN-day");

  // Dies again right after it reopened the manuscript.
  kill_page(app);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.restart-notice .reopen-held') !== null", 60s));
  EXPECT_EQ(nothing_open(), "true") << "a manuscript was opened";
  EXPECT_EQ(notice(), "\"窗口在重新打开《甲稿》时再次意外关闭，所以这次没有打开它。最后片刻输入的文字可能缺失。\"");
  screenshot("quit-held-zh-CN-day");
  switch_look(app, true, true);
  screenshot("quit-held-en-night");

  // Once more: nothing was open, so nothing opens, and the notice names nothing.
  kill_page(app);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.restart-notice') !== null && "
                                  "document.querySelector('.reopen-held') === null", 60s));
  EXPECT_EQ(nothing_open(), "true") << "a manuscript was opened, not the one that was open";
  EXPECT_EQ(notice(), "\"The window restarted. What you typed in the last moments may be missing.\"");
  screenshot("quit-restarted-none-en-night");

  // The writer opens the manuscript, and the page dies soon after.
  click_on(app, library.row);
  EXPECT_TRUE(app.page_eventually(std::string(shown_text) + " === '甲稿R1'"));
  kill_page(app);
  EXPECT_TRUE(app.page_eventually(reopened, 60s));
  EXPECT_EQ(notice(),
            "\"The window restarted and read “甲稿” again from disk. What you typed in the last moments may be missing.\"");

  // Dies again right after reopening it: held, and opened again at the writer's word.
  kill_page(app);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.restart-notice .reopen-held') !== null", 60s));
  click_on(app, ".restart-notice .reopen-held");
  EXPECT_TRUE(app.page_eventually(std::string(shown_text) + " === '甲稿R1'"));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.restart-notice') === null"));
}

}  // namespace
}  // namespace penwick::e2e
