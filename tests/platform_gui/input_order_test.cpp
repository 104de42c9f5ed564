#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/gui/input_order.hpp"

namespace penwick::platform::gui {
namespace {

using Input = InputOrder::Input;

// The page as the order sees it: what reached it, in order, and the markers
// sent; and the input held before the order, as an input method's gate
// holds keys until its daemon answers.
struct Page {
  std::vector<std::string> received;
  std::vector<unsigned> markers;
  bool alive = true;
  std::vector<InputOrder::Step> later;
  bool holding = false;
  std::deque<InputOrder::Step> held;
  InputOrder order{[this](unsigned mark) {
                     if (!alive) return false;
                     markers.push_back(mark);
                     received.push_back("marker " + std::to_string(mark));
                     return true;
                   },
                   [this](InputOrder::Step step) { later.push_back(std::move(step)); },
                   [this](InputOrder::Step step) { before_order(std::move(step)); }};

  void before_order(InputOrder::Step step) {
    if (!holding && held.empty()) return step();
    held.push_back(std::move(step));
  }
  // The held input enters the order, in the order it came.
  void let_in() {
    holding = false;
    while (!held.empty()) {
      InputOrder::Step step = std::move(held.front());
      held.pop_front();
      step();
    }
  }

  // The main loop turns: what was put off runs.
  void turn() {
    auto steps = std::move(later);
    later.clear();
    for (auto& step : steps) step();
  }

  void key(const std::string& name) { order.input(Input::key, [this, name] { received.push_back(name); }); }
  // Escape, Return or Tab, which may move the page's focus.
  void focus_key(const std::string& name) {
    order.input(Input::key, [this, name] { received.push_back(name); }, {}, true);
  }
  // A key handed to the input method, whose module delivers the daemon's answer on the next turn.
  void engine_key(const std::string& name) {
    order.input(Input::engine_key, [this, name] {
      received.push_back(name);
      later.push_back([this, name] { received.push_back(name + " committed"); });
    });
  }
  void handed_back(const std::string& name) {
    order.input(Input::handed_back, [this, name] { received.push_back(name); });
  }
  void press(const std::string& name, InputOrder::Spot spot = {0, 0}) {
    order.input(Input::press, [this, name] { received.push_back(name); }, spot);
  }
  void release(const std::string& name, InputOrder::Spot spot = {0, 0}) {
    order.input(Input::release, [this, name] { received.push_back(name); }, spot);
  }
  // The page reports the press it received at `spot`.
  void seen(InputOrder::Spot spot = {0, 0}) { order.press_seen(spot); }
  void release_seen(InputOrder::Spot spot = {0, 0}) { order.release_seen(spot); }
  void other(const std::string& name) { order.input(Input::other, [this, name] { received.push_back(name); }); }
  // The window gains or loses the keyboard focus.
  void window_focus(const std::string& name) { order.input(Input::focus, [this, name] { received.push_back(name); }); }
  void action(const std::string& name) { order.after_input([this, name] { received.push_back(name); }); }
  void held_key(const std::string& name) {
    holding = true;
    before_order([this, name] { key(name); });
  }
};

using Names = std::vector<std::string>;

TEST(InputOrder, AClickAfterTypingWaitsForTheKeysAndWhatFollowsItWaitsForTheClick) {
  Page page;
  page.key("a");
  page.key("b");
  page.press("press");
  page.other("release");
  page.key("c");
  EXPECT_EQ(page.received, (Names{"a", "b", "marker 0"}));

  page.order.marker_arrived(0);
  EXPECT_EQ(page.received, (Names{"a", "b", "marker 0", "press", "release"}));
  page.seen();
  EXPECT_EQ(page.received.back(), "c");
  // The keys before the click have arrived: a second click waits only for "c".
  page.press("second press");
  EXPECT_EQ(page.received.back(), "marker 1");
}

// What the module delivers for a key handed to the input method reaches the
// page before anything that must follow the key: the next key, and the
// marker a click waits for, also when they all waited for a marker together.
TEST(InputOrder, AfterAKeyHandedToTheInputMethodTheNextInputWaitsForTheMainLoopsTurn) {
  Page page;
  page.engine_key("n");
  page.engine_key("i");
  page.other("motion");
  page.press("press");
  EXPECT_EQ(page.received, (Names{"n"}));
  page.turn();
  EXPECT_EQ(page.received, (Names{"n", "n committed", "i", "motion"}));
  page.turn();
  EXPECT_EQ(page.received, (Names{"n", "n committed", "i", "motion", "i committed", "marker 0"}));
  page.order.marker_arrived(0);
  EXPECT_EQ(page.received.back(), "press");
  page.seen();

  // Keys that waited behind a click for its marker, and a click behind them.
  page.key("a");
  page.press("first press");
  page.engine_key("w");
  page.engine_key("o");
  page.press("second press");
  page.order.marker_arrived(1);
  page.seen();
  EXPECT_EQ(page.received.back(), "w");
  page.turn();
  page.turn();
  EXPECT_EQ(page.received.back(), "marker 2");
  EXPECT_EQ(std::ranges::count(page.received, "o committed"), 1);
  page.order.marker_arrived(2);
  EXPECT_EQ(page.received.back(), "second press");
  page.seen();

  // A move or a scroll does not wait for the turn.
  page.engine_key("x");
  page.other("scroll");
  EXPECT_EQ(page.received.back(), "scroll");
}

// The input method's context follows the window's focus: keys typed before
// the window lost it (minimised right after a click and a word) reach the
// context while it still has it, and so do the engine's answers to them,
// also when the keys waited behind the click. The loss needs no marker: it
// waits for nothing but the keys and the answers.
TEST(InputOrder, TheWindowsFocusChangesAfterTheKeysBeforeItAndTheEnginesAnswers) {
  Page page;
  page.window_focus("focus in");
  page.press("press");
  page.engine_key("w");
  page.engine_key("o");
  page.window_focus("focus out");
  page.other("motion");
  EXPECT_EQ(page.received, (Names{"focus in", "press"}));
  page.seen();
  EXPECT_EQ(page.received.back(), "w");
  page.turn();
  page.turn();
  EXPECT_EQ(page.received, (Names{"focus in", "press", "w", "w committed", "o", "o committed", "focus out", "motion"}));

  page.window_focus("focus in again");
  page.key("a");
  page.window_focus("focus out again");
  EXPECT_EQ(page.received.back(), "focus out again");
  EXPECT_TRUE(page.markers.empty());
}

// The web view hands the page a press behind the pointer's moves, which
// keys would overtake: once passed, a press holds back the keys and actions
// after it (not the moves and releases, which travel behind it) until the
// page reports it by where it was.
TEST(InputOrder, KeysAndActionsAfterAPressWaitUntilThePageReportsIt) {
  Page page;
  page.press("press", {100, 200});
  page.other("release");
  page.key("k");
  page.action("menu");
  page.press("second press", {300, 400});
  EXPECT_EQ(page.received, (Names{"press", "release"}));
  page.seen({300, 400});  // not passed yet: nothing
  EXPECT_EQ(page.received, (Names{"press", "release"}));
  page.seen({101, 199});  // the page rounds its way
  EXPECT_EQ(page.received, (Names{"press", "release", "k", "marker 0"}));
  page.order.marker_arrived(0);
  EXPECT_EQ(page.received.back(), "second press");
}

// A report of a later press sees the earlier ones too, which the page will
// never report; the window gives up on presses never reported, and a late
// report of one given up on releases nothing after it.
TEST(InputOrder, AReportSeesThePressesBeforeItAndOneGivenUpOnIsForgotten) {
  Page page;
  page.press("first", {1, 1});
  page.press("second", {50, 50});
  page.key("a");
  page.seen({50, 50});
  EXPECT_EQ(page.received.back(), "a");

  page.press("third", {1, 1});
  page.key("b");
  page.order.marker_arrived(0);  // for "a"
  page.order.give_up_buttons();
  EXPECT_EQ(page.received.back(), "b");

  page.press("fourth", {70, 70});
  page.key("c");
  page.order.marker_arrived(1);
  page.seen({1, 1});
  EXPECT_EQ(page.received.back(), "fourth");
  page.seen({70, 70});
  EXPECT_EQ(page.received.back(), "c");
}

// A composition the window ends goes where the keys before it went, and
// what follows waits for the engine's commit, also behind a key whose own
// turn of the main loop comes first (a shortcut that ends the composition
// before its command).
TEST(InputOrder, WhatFollowsAnEndedCompositionWaitsForTheEnginesCommit) {
  Page page;
  InputOrder::Step committed;
  const auto end = [&page, &committed](InputOrder::Step answered) {
    page.received.push_back("end");
    committed = std::move(answered);
  };
  page.key("o");
  page.order.end_composition(end);
  page.key("after");
  page.action("quit");
  // The commit would overtake "o" on its way.
  EXPECT_EQ(page.received, (Names{"o", "marker 0"}));
  page.order.marker_arrived(0);
  EXPECT_EQ(page.received, (Names{"o", "marker 0", "end"}));
  committed();
  committed();  // once is all
  EXPECT_EQ(page.received, (Names{"o", "marker 0", "end", "after", "marker 1"}));
  page.order.marker_arrived(1);
  EXPECT_EQ(page.received.back(), "quit");

  page.order.input(Input::engine_key, [&page, end] {
    page.received.push_back("ctrl+n");
    page.order.end_composition(end);
    page.order.input(Input::key, [&page] { page.received.push_back("shortcut"); });
  });
  page.key("t");
  page.turn();
  EXPECT_EQ(page.received.back(), "marker 2");
  page.order.marker_arrived(2);
  EXPECT_EQ(page.received.back(), "end");
  committed();
  EXPECT_EQ(page.received.back(), "t");
  EXPECT_EQ(page.received.end()[-2], "shortcut");

  // An engine that commits at once holds nothing up.
  page.order.end_composition([&page](InputOrder::Step answered) {
    page.received.push_back("committed at once");
    answered();
  });
  page.key("u");
  page.order.marker_arrived(3);
  EXPECT_EQ(page.received.back(), "u");
}

// While the page's focus is where nothing is typed, a key may move it into
// a text (Escape on a menu, Return on a sheet): each key waits until those
// before it have reached the page, so that the input method finds the focus
// where the page put it. Typing in a text waits for nothing.
TEST(InputOrder, WhileTheFocusTakesNoTypingEachKeyWaitsForTheKeysBeforeIt) {
  Page page;
  page.order.focus_takes_typing(false);
  page.key("Return");
  page.key("Return released");
  page.engine_key("s");
  EXPECT_EQ(page.received, (Names{"Return", "marker 0"}));
  page.order.marker_arrived(0);
  EXPECT_EQ(page.received, (Names{"Return", "marker 0", "Return released", "marker 1"}));
  // Return closed the sheet, and the focus is back in the text.
  page.order.focus_takes_typing(true);
  page.order.marker_arrived(1);
  EXPECT_EQ(page.received.back(), "s");
  page.turn();
  page.engine_key("h");
  page.turn();
  page.engine_key("a");
  EXPECT_EQ(page.received, (Names{"Return", "marker 0", "Return released", "marker 1", "s", "s committed", "h", "h committed", "a"}));
}

// Escape on a view or a sheet, Return in a form: the page may move the
// focus out of the text it was in, or into another, as it takes the key, so
// the keys after it wait until it has reached the page, in a text too.
// Typing on after the page has had it waits for nothing.
TEST(InputOrder, TheKeysAfterOneThatMayMoveTheFocusWaitUntilItHasReachedThePage) {
  Page page;
  page.focus_key("Escape");
  page.key("Escape released");
  page.key("s");
  EXPECT_EQ(page.received, (Names{"Escape", "marker 0"}));
  page.order.marker_arrived(0);
  page.key("h");
  EXPECT_EQ(page.received, (Names{"Escape", "marker 0", "Escape released", "s", "h"}));
}

// A click on a sheet's button moves the focus as the button is released:
// while the focus takes no typing, the keys after a release wait until the
// page reports it, as after a press; in a text, a release holds up nothing.
// The page reports every release, so one not awaited is noted too: its
// report must not stand for a later one at the same spot.
TEST(InputOrder, WhileTheFocusTakesNoTypingTheKeysAfterAReleaseWaitUntilThePageReportsIt) {
  Page page;
  page.press("press in the text", {5, 5});
  page.seen({5, 5});
  page.release("release in the text", {5, 5});
  page.key("a");
  EXPECT_EQ(page.received.back(), "a");

  page.order.focus_takes_typing(false);
  page.press("press on Confirm", {5, 5});
  page.release("release on Confirm", {5, 5});
  page.key("s");
  page.order.marker_arrived(0);  // for "a"
  page.release_seen({5, 5});  // the release in the text
  page.seen({5, 5});
  EXPECT_EQ(page.received.back(), "release on Confirm");
  page.order.focus_takes_typing(true);
  page.release_seen({5, 5});
  EXPECT_EQ(page.received.back(), "s");

  // One never reported is given up on.
  page.order.focus_takes_typing(false);
  page.release("release on the backdrop", {9, 9});
  page.key("b");
  EXPECT_EQ(page.received.back(), "release on the backdrop");
  page.order.give_up_buttons();
  page.order.marker_arrived(1);  // for "s", as the focus takes no typing
  EXPECT_EQ(page.received.back(), "b");
}

TEST(InputOrder, NothingWaitsWhenNoKeyIsOnItsWay) {
  Page page;
  page.press("press");
  page.seen();
  page.action("menu");
  page.other("motion");
  EXPECT_EQ(page.received, (Names{"press", "menu", "motion"}));
  EXPECT_TRUE(page.markers.empty());

  // Moves and scrolls never wait for keys, only behind something that waits.
  page.key("a");
  page.other("scroll");
  EXPECT_EQ(page.received.back(), "scroll");
  EXPECT_TRUE(page.markers.empty());
}

TEST(InputOrder, AShortcutsCommandComesRightAfterItsKeyAndBeforeWhatWasTypedLater) {
  Page page;
  page.key("x");
  page.press("press");  // waits for marker 0
  // A shortcut typed meanwhile: its key waits, and its command, set off when
  // the key is replayed, waits for the keys before it but goes before "t".
  page.order.input(Input::key, [&page] {
    page.received.push_back("ctrl+n");
    page.action("new");
  });
  page.key("t");
  page.order.marker_arrived(0);
  page.seen();
  EXPECT_EQ(page.received, (Names{"x", "marker 0", "press", "ctrl+n", "marker 1"}));
  page.order.marker_arrived(1);
  EXPECT_EQ(page.received, (Names{"x", "marker 0", "press", "ctrl+n", "marker 1", "new", "t"}));
}

TEST(InputOrder, AShortcutTypedAtRestWaitsOnlyForItsOwnKeys) {
  Page page;
  page.order.input(Input::key, [&page] {
    page.received.push_back("ctrl+z");
    page.action("undo");
    page.action("then");
  });
  page.key("a");
  EXPECT_EQ(page.received, (Names{"ctrl+z", "marker 0"}));
  page.order.marker_arrived(0);
  EXPECT_EQ(page.received, (Names{"ctrl+z", "marker 0", "undo", "then", "a"}));
}

// A shortcut's key runs its command once the keys before it have reached the
// page, and the command asks for its action on the page then: the keys held
// before the order by that time were typed after the shortcut and come after
// the action, while an action chosen with the mouse waits behind the keys held
// before it.
TEST(InputOrder, AShortcutsActionGoesBeforeTheKeysHeldAfterItAndAMenuChoiceBehindThem) {
  Page page;
  page.key("shijie");
  page.order.input(Input::key, [&page] {
    page.received.push_back("ctrl+z");
    page.order.after_input([&page] {
      page.received.push_back("shortcut");
      page.action("undo");
    });
  });
  page.held_key("women");
  page.order.marker_arrived(0);
  EXPECT_EQ(page.received, (Names{"shijie", "ctrl+z", "marker 0", "shortcut", "undo"}));
  page.let_in();
  EXPECT_EQ(page.received.back(), "women");

  page.held_key("a");
  page.action("menu");
  page.let_in();
  EXPECT_EQ(page.received.back(), "marker 1");
  page.order.marker_arrived(1);
  EXPECT_EQ(page.received, (Names{"shijie", "ctrl+z", "marker 0", "shortcut", "undo", "women", "a", "marker 1", "menu"}));
}

TEST(InputOrder, AKeyAnInputMethodHandsBackGoesOnAtOnceAndWhatWaitsWaitsForIt) {
  Page page;
  page.key("a");
  page.press("press");
  page.key("b");
  // The input method held "a" and hands it back after the click came: it goes
  // before the click, and the marker already sent would come back before it.
  page.handed_back("a handed back");
  EXPECT_EQ(page.received, (Names{"a", "marker 0", "a handed back", "marker 1"}));
  page.order.marker_arrived(0);
  EXPECT_EQ(page.received.back(), "marker 1");
  page.order.marker_arrived(1);
  page.seen();
  EXPECT_EQ(page.received, (Names{"a", "marker 0", "a handed back", "marker 1", "press", "b"}));

  // At rest, a key handed back is a key on its way like any other.
  Page resting;
  resting.handed_back("c handed back");
  resting.press("press");
  EXPECT_EQ(resting.received, (Names{"c handed back", "marker 0"}));
}

TEST(InputOrder, OnlyTheAwaitedMarkerReleasesAndMarksWrapAround) {
  Page page;
  page.key("a");
  page.action("menu");
  page.order.marker_arrived(5);
  EXPECT_EQ(page.received.back(), "marker 0");
  page.order.marker_arrived(0);
  EXPECT_EQ(page.received.back(), "menu");
  page.order.marker_arrived(0);  // once more: nothing is awaited
  EXPECT_EQ(page.received.back(), "menu");

  for (unsigned mark = 1; mark < InputOrder::marks; ++mark) {
    page.key("k");
    page.action("a");
    page.order.marker_arrived(mark);
  }
  page.key("k");
  page.action("a");
  EXPECT_EQ(page.markers.back(), 0U);
}

TEST(InputOrder, AMarkerThatDoesNotComeBackIsAskedForAgainAndAnyOneOnItsWayReleases) {
  const struct {
    const char* name;
    unsigned arrives;
  } cases[] = {
      {"the second marker comes back", 1},
      {"the first one comes back after all", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    page.key("a");
    page.press("press");
    page.key("b");
    page.order.ask_again(0);
    page.order.ask_again(0);  // only the last marker sent is asked for again
    EXPECT_EQ(page.received, (Names{"a", "marker 0", "marker 1"}));
    page.order.marker_arrived(c.arrives);
    page.seen();
    EXPECT_EQ(page.received, (Names{"a", "marker 0", "marker 1", "press", "b"}));

    // Neither stale marker releases the next wait, nor is an answered one asked for again.
    page.order.ask_again(1);
    page.action("menu");
    page.order.marker_arrived(0);
    page.order.marker_arrived(1);
    EXPECT_EQ(page.received.back(), "marker 2");
    page.order.marker_arrived(2);
    EXPECT_EQ(page.received.back(), "menu");
  }
}

TEST(InputOrder, WithoutAPageNothingWaitsAndAGonePageReleasesWhatWaited) {
  Page page;
  page.alive = false;
  page.key("a");
  page.press("press");
  EXPECT_EQ(page.received, (Names{"a", "press"}));
  page.order.release();  // the page loads: none will report the press

  page.alive = true;
  page.key("b");
  page.action("quit");
  page.key("c");
  page.alive = false;
  page.order.release();
  EXPECT_EQ(page.received, (Names{"a", "press", "b", "marker 0", "quit", "c"}));
  // The late marker of the gone page changes nothing.
  page.order.marker_arrived(0);
  page.action("later");
  EXPECT_EQ(page.received.back(), "later");

  // A page loaded anew has not said where its focus is: keys pass as they come.
  page.alive = true;
  page.order.focus_takes_typing(false);
  page.order.release();
  page.key("d");
  page.key("e");
  EXPECT_EQ(page.received.back(), "e");
}

}  // namespace
}  // namespace penwick::platform::gui
