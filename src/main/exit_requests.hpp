// Exit requests without a code (SIGTERM, SIGINT, SIGHUP, the window's close
// request, Quit and Ctrl+Q). Each one asks the page to quit, which saves
// first and then closes the window, also after a quit whose save failed kept
// the window open: however many requests come and however close together,
// none ends the process while the page may still save what was typed.
// The process ends without the page only when no page is alive, or when a
// request was repeated and the page has stopped answering: WebKit counts its
// process unresponsive and nothing has come from it (a command, a marker,
// the quit's own progress) for `silence_limit` since it was asked to quit.
// The repeated request is remembered, so that moment needs no further press.
//
// Plain logic without GTK, driven by the shell on the main thread.
#pragma once

#include <chrono>
#include <optional>

namespace penwick::main {

class ExitRequests {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration silence_limit = std::chrono::seconds(10);

  // What the window knows of its page at one moment.
  struct Page {
    bool alive = false;       // loaded, and its process has not died
    bool responsive = false;  // WebKit counts its process as answering
  };

  enum class Step {
    ask_page,  // send the page the quit again; the page ends the window
    end_now,   // end the process without the page
  };

  // Something came from the page at `now`.
  void heard_from_page(Clock::time_point now);
  // An exit request at `now`.
  [[nodiscard]] Step request(Page page, Clock::time_point now);
  // Whether a remembered repeated request now ends the process: asked
  // again while the page is silent, checked until it holds or the page ends.
  [[nodiscard]] bool gives_up(Page page, Clock::time_point now) const;
  // A repeated request waits for the page, and `gives_up` must be watched.
  [[nodiscard]] bool repeated() const { return requests_ >= 2; }

 private:
  int requests_ = 0;
  std::optional<Clock::time_point> first_request_;
  std::optional<Clock::time_point> last_heard_;
};

}  // namespace penwick::main
