// Exit requests without a code (SIGTERM, SIGINT, SIGHUP, the window's close
// request, Quit and Ctrl+Q). Each one asks the page to quit, which saves
// first and then closes the window, also after a quit whose save failed kept
// the window open: however many requests come and however close together,
// none ends the process while the page may still save what was typed.
//
// The process never gives up on a living page by itself. Once a request was
// repeated and the page has shown no sign of life for `patience` (WebKit
// counts its process unresponsive, and nothing came from it: a command, a
// marker, the quit's own progress), the writer is asked whether to wait or
// to quit without saving. Waiting gives the page another `patience`, or asks
// again at once when a further request finds it still silent; a sign from
// the page takes the question away and the quit goes on. The process ends
// without the page only at the writer's word, or when no page is alive.
//
// Plain logic without GTK, driven by the shell on the main thread.
#pragma once

#include <chrono>
#include <optional>

namespace penwick::main {

class ExitRequests {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration patience = std::chrono::seconds(10);

  // What the window knows of its page at one moment.
  struct Page {
    bool alive = false;       // loaded, and its process has not died
    bool responsive = false;  // WebKit counts its process as answering
  };

  enum class Step {
    ask_page,  // send the page the quit again; the page ends the window
    end_now,   // no page is alive: end the process without it
  };

  // What the window does after looking at its page.
  enum class Look {
    nothing,
    ask_writer,      // put the question: wait, or quit without saving
    take_question,   // the page answered: the question goes, the quit goes on
    end_now,         // the page is gone: end the process without it
  };

  // Something came from the page at `now`.
  void heard_from_page(Clock::time_point now);
  // An exit request at `now`.
  [[nodiscard]] Step request(Page page, Clock::time_point now);
  // Looked at after each request, and from a repeated request on,
  // regularly until the process ends.
  [[nodiscard]] Look look(Page page, Clock::time_point now);
  // The writer chose to wait for the page at `now`; the question is gone.
  void writer_waits(Clock::time_point now);
  // The page is watched from the second request on.
  [[nodiscard]] bool repeated() const { return requests_ >= 2; }

 private:
  [[nodiscard]] bool heard_since(Clock::time_point moment) const;
  [[nodiscard]] bool question_due(Page page, Clock::time_point now) const;

  int requests_ = 0;
  std::optional<Clock::time_point> first_request_;
  std::optional<Clock::time_point> last_request_;
  std::optional<Clock::time_point> last_heard_;
  std::optional<Clock::time_point> asked_at_;   // the question was last put then
  std::optional<Clock::time_point> waited_at_;  // the writer last chose to wait then
  bool asking_ = false;                         // the question is up
};

}  // namespace penwick::main
