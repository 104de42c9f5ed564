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
  // The questions to the daemon, numbered from 1 in the order sent.
  using Question = unsigned;
  // Asks the daemon for a sign of life; the answer to `question` comes
  // through `alive` or `gone`, and while none comes, `overdue`.
  using Ask = std::function<void(Question question)>;
  // Runs a step once the main loop has handled what is pending now.
  using Later = std::function<void(Step)>;

  EngineGate(Ask ask, Later later);

  // A key press or release from the keyboard.
  void key(PassKey pass);
  // Any other input or native action: it runs after the keys before it.
  void other(Step step);

  // The daemon answered `question`: the keys typed before it go through the
  // module, one for each turn of the main loop.
  void alive(Question question);
  // The daemon is gone, as `question` found: the keys typed before it pass
  // as plain keys; the later ones ask again.
  void gone(Question question);
  // The daemon was seen to go without being asked: as if every question
  // out found it gone.
  void gone();
  // No answer came for the patience while questions were out: the waiting
  // keys, and the later ones until the daemon answers, pass as plain keys.
  void overdue();
  // Whether a question is still waiting for its answer.
  [[nodiscard]] bool questions_out() const { return heard_through_ < sent_; }

  // What came back for a key looked as if the daemon died with the key on
  // its way: nothing goes on until a question asked from now on is answered.
  void doubt();
  // `question` was asked before the last doubt: its answer tells nothing of
  // the daemon since.
  [[nodiscard]] bool stale(Question question) const { return question <= stale_through_; }

 private:
  struct Waiting {
    bool is_key;
    Question question = 0;        // a key's question, once sent; 0 before
    std::optional<Route> answer;  // a key whose question was answered: the daemon alive, or gone
    PassKey pass;
    Step step;
  };

  void ask();
  void answered(Route route, Question question);
  void go_on();
  void pass_key(Waiting& item);

  Ask ask_;
  Later later_;
  Question sent_ = 0;
  Question heard_through_ = 0;  // the last question answered
  Question stale_through_ = 0;  // the last question sent before the last doubt
  bool given_up_ = false;
  bool doubting_ = false;
  bool passing_ = false;      // a key is being passed on
  bool turn_pending_ = false;  // a key went to the module; the main loop has not turned since
  std::deque<Waiting> waiting_;
};

}  // namespace penwick::platform::gui
