#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/input_order.hpp"

namespace penwick::platform::gui {
namespace {

using Input = InputOrder::Input;

// The page as the order sees it: what reached it, in order, and the markers sent.
struct Page {
  std::vector<std::string> received;
  std::vector<unsigned> markers;
  bool alive = true;
  std::vector<InputOrder::Step> later;
  InputOrder order{[this](unsigned mark) {
                     if (!alive) return false;
                     markers.push_back(mark);
                     received.push_back("marker " + std::to_string(mark));
                     return true;
                   },
                   [this](InputOrder::Step step) { later.push_back(std::move(step)); }};

  // The main loop turns: what was put off runs.
  void turn() {
    auto steps = std::move(later);
    later.clear();
    for (auto& step : steps) step();
  }

  void key(const std::string& name) { order.input(Input::key, [this, name] { received.push_back(name); }); }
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
  void press(const std::string& name) { order.input(Input::press, [this, name] { received.push_back(name); }); }
  void other(const std::string& name) { order.input(Input::other, [this, name] { received.push_back(name); }); }
  void action(const std::string& name) { order.after_input([this, name] { received.push_back(name); }); }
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
  EXPECT_EQ(page.received, (Names{"a", "b", "marker 0", "press", "release", "c"}));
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

  // Keys that waited behind a click for its marker, and a click behind them.
  page.key("a");
  page.press("first press");
  page.engine_key("w");
  page.engine_key("o");
  page.press("second press");
  page.order.marker_arrived(1);
  EXPECT_EQ(page.received.back(), "w");
  page.turn();
  page.turn();
  EXPECT_EQ(page.received.back(), "marker 2");
  EXPECT_EQ(std::ranges::count(page.received, "o committed"), 1);
  page.order.marker_arrived(2);
  EXPECT_EQ(page.received.back(), "second press");

  // A move or a scroll does not wait for the turn.
  page.engine_key("x");
  page.other("scroll");
  EXPECT_EQ(page.received.back(), "scroll");
}

TEST(InputOrder, NothingWaitsWhenNoKeyIsOnItsWay) {
  Page page;
  page.press("press");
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
}

}  // namespace
}  // namespace penwick::platform::gui
