// Keys wait, before they reach an input method, until its daemon has shown
// that it is alive. GTK's input-method modules hand each key to the daemon
// and, when it does not answer in time, give up and pass the key on as a
// plain key; a stopped daemon that comes back later still takes the key from
// its queue, so the writer gets it twice, and a module that waits for the
// answer freezes the window meanwhile. So a key goes to the module only
// once a sign of life asked for after the key came back; while none comes,
// the keys wait, and after a patience the window gives up on the daemon:
// the waiting keys and every later one pass as plain keys that the module
// lets through unseen, until the daemon answers again. A daemon found gone
// gets the keys as plain keys too, each once its own question has found it
// still gone (a quick answer): a daemon started anew meanwhile takes the
// key. Every other input and native action waits behind the keys typed
// before it, and after a key that went to the module for one turn of the
// main loop: what the daemon sent for the key (a commit) reaches the page
// first, and a key found in doubt holds back those behind it.
//
// Plain logic without GTK, driven by the window on the main thread.
#pragma once

#include <deque>
#include <functional>
#include <optional>

namespace penwick::platform::gui {

class EngineGate {
 public:
  enum class Route {
    engine,  // through the input method
    plain,   // past it, as a plain key
  };
  using Step = std::function<void()>;
  using PassKey = std::function<void(Route)>;
  // Asks the daemon for a sign of life; the answer comes through `alive`,
  // `gone` or, while none comes, `overdue`.
  using Ask = std::function<void()>;
  // Runs a step once the main loop has handled what is pending now.
  using Later = std::function<void(Step)>;

  EngineGate(Ask ask, Later later);

  // A key press or release from the keyboard.
  void key(PassKey pass);
  // Any other input or native action: it runs after the keys before it.
  void other(Step step);

  // The daemon answered the last question: the keys typed before it go
  // through the module, one for each turn of the main loop.
  void alive();
  // The daemon is gone: the keys typed before the question pass as plain
  // keys; the later ones ask again.
  void gone();
  // The last question has waited the patience: the waiting keys, and the
  // later ones until the daemon answers, pass as plain keys.
  void overdue();

  // What came back for a key looked as if the daemon died with the key on
  // its way: nothing goes on until a question asked from now on is answered.
  void doubt();
  // The question out was asked before the last doubt: its answer tells
  // nothing of the daemon since, and `alive` asks again.
  [[nodiscard]] bool asked_before_doubt() const { return stale_; }

 private:
  struct Waiting {
    bool is_key;
    bool asked_for = false;       // a key behind which a question was sent
    std::optional<Route> answer;  // a key whose question was answered: the daemon alive, or gone
    PassKey pass;
    Step step;
  };

  void ask();
  void answered(Route route);
  void go_on();
  void pass_key(Waiting& item);

  Ask ask_;
  Later later_;
  bool asking_ = false;
  bool given_up_ = false;
  bool doubting_ = false;
  bool stale_ = false;  // the question out was asked before the doubt
  bool passing_ = false;      // a key is being passed on
  bool turn_pending_ = false;  // a key went to the module; the main loop has not turned since
  std::deque<Waiting> waiting_;
};

}  // namespace penwick::platform::gui
