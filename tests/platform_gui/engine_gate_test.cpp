#include <gtest/gtest.h>

#include <deque>
#include <functional>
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
  std::deque<EngineGate::Question> out;  // the questions not yet answered, oldest first
  std::vector<EngineGate::Step> later;
  EngineGate gate{[this](EngineGate::Question question) {
                    ++questions;
                    out.push_back(question);
                  },
                  [this](EngineGate::Step step) { later.push_back(std::move(step)); }};

  // The daemon answers the oldest question out.
  void alive() { gate.alive(oldest()); }
  void gone() { gate.gone(oldest()); }
  EngineGate::Question oldest() {
    const EngineGate::Question question = out.front();
    out.pop_front();
    return question;
  }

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

// Each key asks as it comes, also while the question of the key before it
// is out: a release right behind its press waits for no second round trip.
TEST(EngineGate, EachKeyAsksAsItComesAndReachesTheEngineOnceItsQuestionIsAnswered) {
  Window window;
  window.other("motion");
  window.key("n");
  window.key("i");  // typed while the first question is out
  window.other("click");
  EXPECT_EQ(window.received, (Names{"motion"}));
  EXPECT_EQ(window.questions, 2);

  // The first answer vouches for "n" only: "i" and the click wait for the second.
  window.alive();
  EXPECT_EQ(window.received, (Names{"motion", "n"}));
  window.turn();
  EXPECT_EQ(window.received, (Names{"motion", "n"}));
  window.alive();
  EXPECT_EQ(window.received, (Names{"motion", "n", "i"}));
  EXPECT_EQ(window.questions, 2);

  // After a key that went to the engine, the click waits for the main loop's
  // turn, behind what the engine sent for the key.
  window.other("menu");
  EXPECT_EQ(window.received.size(), 3U);
  window.turn();
  EXPECT_EQ(window.received, (Names{"motion", "n", "i", "click", "menu"}));
  window.other("scroll");
  EXPECT_EQ(window.received.back(), "scroll");

  // An answer to a later question vouches for the keys of the earlier ones.
  window.key("h");
  window.key("a");
  const EngineGate::Question first = window.oldest();
  window.alive();
  EXPECT_EQ(window.received.back(), "h");
  window.turn();
  EXPECT_EQ(window.received.back(), "a");
  window.gate.alive(first);
  EXPECT_FALSE(window.gate.questions_out());
}

TEST(EngineGate, KeysVouchedForAtOnceGoOneForEachTurnOfTheMainLoop) {
  Window window;
  window.key("n");
  window.key("i");
  window.alive();
  window.alive();
  window.key("h");
  window.alive();
  EXPECT_EQ(window.received, (Names{"n"}));
  window.turn();
  EXPECT_EQ(window.received, (Names{"n", "i"}));
  window.turn();
  EXPECT_EQ(window.received, (Names{"n", "i", "h"}));
  window.turn();
  EXPECT_TRUE(window.later.empty());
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

  window.alive();
  window.key("d");
  EXPECT_EQ(window.received.size(), 5U);
  EXPECT_EQ(window.questions, 2);
  window.alive();
  EXPECT_EQ(window.received.back(), "d");

  // A patience that runs out after the answer changes nothing.
  window.gate.overdue();
  window.turn();
  window.key("e");
  EXPECT_EQ(window.received.back(), "d");
}

// A daemon found gone: each key passes as a plain key once its own
// question has found it still gone, so that one started anew takes the
// very next key.
TEST(EngineGate, KeysForADaemonThatIsGonePassAsPlainKeysOnceTheirQuestionFindsItGone) {
  Window window;
  window.key("n");
  window.other("click");
  window.key("i");  // typed while the first question is out
  window.gone();
  EXPECT_EQ(window.received, (Names{"n plain", "click"}));
  EXPECT_EQ(window.questions, 2);
  window.gone();
  EXPECT_EQ(window.received.back(), "i plain");

  window.key("h");
  EXPECT_EQ(window.received.back(), "i plain");
  EXPECT_EQ(window.questions, 3);
  window.gone();
  EXPECT_EQ(window.received.back(), "h plain");

  // A daemon started anew answers: the keys go to it again, the first one included.
  window.key("a");
  window.alive();
  window.turn();
  window.key("o");
  window.alive();
  EXPECT_EQ(window.received, (Names{"n plain", "click", "i plain", "h plain", "a", "o"}));
}

// A key came back as if the daemon died with it on the way: nothing goes on,
// keys vouched for before included, until a question asked since is
// answered; an answer to an earlier one tells nothing.
TEST(EngineGate, AfterADoubtEverythingWaitsForAnAnswerToAFreshQuestion) {
  for (const char* ending : {"alive", "gone", "overdue"}) {
    Window window;
    window.gate.key([&window](Route) {
      window.received.push_back("m");
      window.key("e");  // typed meanwhile: its question goes out
      window.gate.doubt();
    });
    window.alive();
    window.other("click");
    window.turn();
    EXPECT_EQ(window.received, (Names{"m"})) << ending;
    EXPECT_EQ(window.questions, 3) << ending;
    EXPECT_TRUE(window.gate.stale(window.out.front())) << ending;

    window.alive();  // the answer to the question asked for "e" before the doubt
    EXPECT_EQ(window.received, (Names{"m"})) << ending;
    EXPECT_FALSE(window.gate.stale(window.out.front())) << ending;

    const std::string how = ending;
    if (how == "alive") window.alive();
    if (how == "gone") window.gone();
    if (how == "overdue") window.gate.overdue();
    window.turn();
    const std::string e = how == "alive" ? "e" : "e plain";
    EXPECT_EQ(window.received, (Names{"m", e, "click"})) << ending;
  }
}

// A key came back in doubt while the question of the key before it was
// still out (answers may come out of order: each question after a restart
// makes its own connection); then a click and a key were typed. The click
// waits until a question asked since the doubt is answered, or the daemon is
// given up: neither the main loop's turn nor the late answer to the earlier
// question lets it pass a key whose daemon's fate is unknown.
TEST(EngineGate, AClickAfterAKeyInDoubtWaitsUntilTheDaemonsFateIsKnown) {
  struct Ending {
    const char* how;
    std::function<void(Window&)> end;
    std::string second_key;
  };
  const Ending endings[] = {
      {"answers", [](Window& window) { window.alive(); window.alive(); }, "e"},
      {"is found gone", [](Window& window) { window.gone(); window.gone(); }, "e plain"},
      {"is seen to go", [](Window& window) { window.gate.gone(); }, "e plain"},
      {"stays silent past the patience", [](Window& window) { window.gate.overdue(); }, "e plain"},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.how);
    Window window;
    window.key("n");
    window.gate.key([&window](Route) {
      window.received.push_back("i");
      window.gate.doubt();
    });
    const EngineGate::Question before_the_doubt = window.oldest();
    window.alive();  // vouches for "n" too
    window.turn();
    window.other("click");
    window.key("e");
    window.turn();
    EXPECT_EQ(window.received, (Names{"n", "i"}));
    window.gate.alive(before_the_doubt);
    window.turn();
    EXPECT_EQ(window.received, (Names{"n", "i"}));

    ending.end(window);
    window.turn();
    EXPECT_EQ(window.received, (Names{"n", "i", "click", ending.second_key}));
  }
}

// A key's command may send more input while the key is passed on (a
// shortcut opening a modal dialog even turns the main loop meanwhile): it
// waits behind the key and the turn after it.
TEST(EngineGate, InputSetOffWhileAKeyIsPassedOnComesAfterIt) {
  Window window;
  window.gate.key([&window](Route) {
    window.received.push_back("ctrl+n");
    window.other("new manuscript");
    window.key("t");
    window.alive();
    window.turn();
    window.received.push_back("ctrl+n done");
  });
  window.alive();
  EXPECT_EQ(window.received, (Names{"ctrl+n", "ctrl+n done"}));
  window.turn();
  EXPECT_EQ(window.received, (Names{"ctrl+n", "ctrl+n done", "new manuscript", "t"}));
}

}  // namespace
}  // namespace penwick::platform::gui
