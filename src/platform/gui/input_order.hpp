// The order in which the page receives the writer's input. The web view
// hands the page one key event at a time, each once the page has handled the
// one before, while clicks and everything the window sends by script (menu
// commands, drops, quit requests) reach the page at once: behind a busy page
// they overtake the keys typed before them. So a press on the page and every
// native action wait, when keys may still be on their way, for a marker: a
// key release sent behind those keys, which the page reports when it
// arrives. Meanwhile every later input waits too, so that what was typed
// after a click reaches the page after the click. A marker that does not
// come back is asked for again with a new one (the window says when), and
// either releases: no key passes between the two. The reverse holds too: the
// web view hands the page a press behind the pointer's moves, on a queue of
// its own, which keys overtake; so after a press every key and action waits
// until the page reports that press (by where it was), or the window gives
// up on it. The web view hands a key to the input method only while the
// page's focus is in a text that takes typing, as the page last told it:
// while the focus is in none (a menu, a sheet's button, a view), a key or a
// click there may move it into one (Escape, Return, a click on Confirm), so
// each key waits until the keys before it have reached the page and the page
// has drawn, and after a button release on the page what must follow it
// waits until the page reports it, as after a press. Keys typed into a text
// pass as they come. An input method's module answers a key handed to it
// partly on a later turn of the main loop (its daemon's commit and
// composition arrive as D-Bus signals, queued there), and a composition
// ended by the window is committed when the daemon gets to it: after such a
// step the next input waits until its answer is in, or a marker sent right
// behind the key would reach the page ahead of the key's text. Input may
// also be held before it reaches the order (an input method's gate holds
// keys until its daemon answers): an action asked for from outside waits
// behind that input too, while one that a step of the order sets off (a
// shortcut's command, from its key) comes right after that step, as the
// input held then was typed after it. The window's gain or loss of the
// keyboard focus takes its place among the keys as well: the input method's
// context follows it, and a key handed to the context after it has lost the
// focus passes as a plain letter, while a loss that comes before the
// engine's answer to a key ends the composition the answer ends too (a
// minimised window took the word twice, or its letters). Nothing waits on a
// clock: a page that never answers is the exit request's business.
//
// Plain logic without GTK, driven by the window on the main thread.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace penwick::platform::gui {

class InputOrder {
 public:
  using Step = std::function<void()>;
  // Sends the marker of `mark` behind every key already passed to the page;
  // false when there is no page to send it to.
  using SendMarker = std::function<bool(unsigned mark)>;
  // Runs a step once the main loop has handled what is pending now.
  using Later = std::function<void(Step)>;
  // Passes input whose answer reaches the page later, and calls its argument once it has.
  using Answered = std::function<void(Step answered)>;
  // Runs a step once the input held before the order has entered it.
  using BehindHeldInput = std::function<void(Step)>;

  // Where a press was, in whole pixels of the screen.
  struct Spot {
    int x;
    int y;
  };

  enum class Input {
    key,          // a key press or release
    engine_key,   // a key press or release handed to an input method
    handed_back,  // a key that an input method held and hands back: it continues one passed before
    press,        // a button press on the page
    release,      // a button release on the page
    focus,        // the window gains or loses the keyboard focus: after the keys before it and the engine's answers
    other,        // a motion, a scroll, or input outside the page
  };

  InputOrder(SendMarker send_marker, Later later, BehindHeldInput behind_held_input);

  // An input event: `pass` hands it on, now or once the keys before it have
  // arrived. A press or a release on the page was at `spot`: once passed,
  // what must follow a press, and a release while the focus takes no
  // typing, waits until the page reports it. A key that `moves_focus`
  // (Escape, Return, Tab) may take the focus into a text or out of one: the
  // keys after it wait until it has reached the page, wherever the focus was.
  void input(Input kind, Step pass, Spot spot = {0, 0}, bool moves_focus = false);
  // The page reports whether its focus is in a text that takes typing; it
  // is taken to be until the page says otherwise, as when no page reports.
  void focus_takes_typing(bool takes);
  // Ends an input method's open composition in its place among the keys:
  // `end` runs once the keys before it have reached the page, and whatever
  // must follow them waits until it has called its argument, when the
  // engine's commit for it is on its way to the page.
  void end_composition(Answered end);
  // A native action on the page (a menu command, a drop, a quit request):
  // `action` runs once every key received before it has reached the page,
  // or right after the step that sets it off.
  void after_input(Step action);
  // The page reports the marker `mark`: what waited runs, in order, until
  // something must wait for a new marker.
  void marker_arrived(unsigned mark);
  // The marker `mark` has not come back for a while: when it is still the
  // last one sent and awaited, another is sent behind the same keys (the
  // first may have been lost on its way, or its report).
  void ask_again(unsigned mark);
  // The page reports a press, or a release, at `spot`: the first one passed
  // there and the presses and releases before it, which the page will never
  // report, are seen. A spot matching none (one given up on) changes nothing.
  void press_seen(Spot spot);
  void release_seen(Spot spot);
  // The presses and releases awaited have not been reported for a while: what waited goes on.
  void give_up_buttons();
  // The page is gone or loads anew: no marker will come, what waited runs now.
  void release();

  // Marks wrap around below this; the page reads them as plane-15 private-use characters.
  static constexpr unsigned marks = 0xFFFE;

 private:
  enum class Button { press, release };

  struct Waiting {
    bool needs_settled_keys;  // a press or an action
    bool is_key;
    Step step;
    Answered answered = {};             // for input whose answer reaches the page later
    std::optional<Button> button = {};  // a press or a release on the page
    Spot spot = {0, 0};                 // where it was
    bool moves_focus = false;           // a key that may move the page's focus
    bool follows_answers = false;       // comes after the engine's answers to the keys before it
  };

  // A press or a release passed on, which the page reports; a release is
  // awaited only when the focus took no typing as it was passed.
  struct Unseen {
    Button button;
    Spot spot;
    bool awaited;
  };

  enum class Replay { until_a_marker, everything };

  void arrive(Waiting item);
  void enter(Waiting item);
  void run_step(const Step& step);
  void pass_handed_back(Step pass);
  [[nodiscard]] bool must_wait(const Waiting& item);
  [[nodiscard]] bool needs_settled_keys(const Waiting& item) const;
  [[nodiscard]] bool waits_for_answer(const Waiting& item) const;
  [[nodiscard]] bool waits_for_button(const Waiting& item) const;
  [[nodiscard]] bool waits(const Waiting& item) const { return waits_for_answer(item) || waits_for_button(item); }
  void seen(Button button, Spot spot);
  void await_answer(const Waiting& item);
  [[nodiscard]] bool send_next_marker();
  void run(Waiting& item);
  void replay(Replay how);

  SendMarker send_marker_;
  Later later_;
  BehindHeldInput behind_held_input_;
  unsigned next_mark_ = 0;
  std::vector<unsigned> awaited_;    // the markers on their way, the last sent last; any one releases
  bool keys_unsettled_ = false;      // a key was passed on since the last marker came back
  bool replaying_ = false;
  bool running_step_ = false;        // what is asked for now was set off by a step of the order
  unsigned answers_pending_ = 0;     // input went to an input method, and its answer is not in yet
  bool focus_takes_typing_ = true;   // as the page last reported
  bool focus_may_move_ = false;      // a key passed since the keys last settled may move it
  std::deque<Unseen> unseen_;        // passed on, not yet reported by the page, the first first
  std::deque<Waiting> waiting_;
  std::deque<Waiting> set_off_;  // by the step being replayed
};

}  // namespace penwick::platform::gui
