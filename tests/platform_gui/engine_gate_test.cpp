#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/engine_gate.hpp"

namespace penwick::platform::gui {
namespace {

using Route = EngineGate::Route;
using Names = std::vector<std::string>;

// What reached the window, in order: keys with their route, and the questions asked.
struct Window {
  Names received;
  int questions = 0;
  std::vector<EngineGate::Step> later;
  EngineGate gate{[this] { ++questions; }, [this](EngineGate::Step step) { later.push_back(std::move(step)); }};

  // The main loop turns: what was put off runs.
  void turn() {
    auto steps = std::move(later);
    later.clear();
    for (auto& step : steps) step();
  }

  void key(const std::string& name) {
    gate.key([this, name](Route route) { received.push_back(name + (route == Route::engine ? "" : " plain")); });
  }
  void other(const std::string& name) { gate.other([this, name] { received.push_back(name); }); }
};

TEST(EngineGate, KeysReachTheEngineOnlyOnceItAnsweredAndWhatFollowsWaitsBehindThem) {
  Window window;
  window.other("motion");
  window.key("n");
  window.key("i");
  window.other("click");
  window.key("h");
  EXPECT_EQ(window.received, (Names{"motion"}));
  EXPECT_EQ(window.questions, 1);  // one question covers every key behind it

  // One key for each turn of the main loop, so that what the engine sent
  // for one reaches the page before the next.
  window.gate.alive();
  EXPECT_EQ(window.received, (Names{"motion", "n"}));
  window.turn();
  EXPECT_EQ(window.received, (Names{"motion", "n", "i"}));
  window.turn();
  EXPECT_EQ(window.received, (Names{"motion", "n", "i", "click", "h"}));
  window.turn();
  window.other("menu");
  EXPECT_EQ(window.received.back(), "menu");

  // The next key asks again.
  window.key("a");
  EXPECT_EQ(window.questions, 2);
  EXPECT_EQ(window.received.back(), "menu");
}

// A daemon that answers late, after the patience, or never: the keys it
// never saw pass as plain keys, once each, and it gets the keys again from
// the first one after it answered.
TEST(EngineGate, AStalledDaemonIsPassedByAfterThePatienceUntilItAnswersAgain) {
  Window window;
  window.key("a");
  window.other("click");
  window.gate.overdue();
  EXPECT_EQ(window.received, (Names{"a plain", "click"}));

  window.key("b");
  window.other("menu");
  window.key("c");
  EXPECT_EQ(window.received, (Names{"a plain", "click", "b plain", "menu", "c plain"}));
  EXPECT_EQ(window.questions, 1);  // the one question still waits for its answer

  window.gate.alive();
  window.key("d");
  EXPECT_EQ(window.received.size(), 5U);
  window.gate.alive();
  EXPECT_EQ(window.received.back(), "d");
  EXPECT_EQ(window.questions, 2);

  // A patience that runs out after the answer changes nothing.
  window.gate.overdue();
  window.key("e");
  EXPECT_EQ(window.received.back(), "d");
}

TEST(EngineGate, AnAnswerWhileAKeyIsPassedOnLeavesTheNextKeyForLater) {
  Window window;
  window.gate.key([&window](Route) {
    window.received.push_back("n");
    window.key("h");        // typed meanwhile: asks again
    window.gate.alive();    // and the answer comes inside
    window.received.push_back("n done");
  });
  window.key("i");
  window.gate.alive();
  EXPECT_EQ(window.received, (Names{"n", "n done"}));
  window.turn();
  EXPECT_EQ(window.received, (Names{"n", "n done", "i"}));
  window.turn();
  EXPECT_EQ(window.received, (Names{"n", "n done", "i", "h"}));
}

TEST(EngineGate, KeysForADaemonThatIsGonePassAsPlainKeys) {
  Window window;
  window.key("n");
  window.other("click");
  window.key("i");
  window.gate.gone();
  EXPECT_EQ(window.received, (Names{"n plain", "click", "i plain"}));
  window.turn();

  // Each key asks again: a daemon started anew gets them.
  window.key("h");
  EXPECT_EQ(window.questions, 2);
  window.gate.alive();
  EXPECT_EQ(window.received.back(), "h");
}

}  // namespace
}  // namespace penwick::platform::gui
