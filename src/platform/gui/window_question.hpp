// A question put to the writer over the window, with two answers, that does
// not hold the main loop: the page's commands and markers are served while
// it is up, so the page can still answer and take the question away. It
// takes no grab of the window's input either: a page that answers while it
// is up gets the click and the keys that waited for it, and the keys it
// leaves to the window, as it would without the question.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/web_window.hpp"

namespace penwick::platform::gui {

class WindowQuestion {
 public:
  struct Texts {
    std::string title;
    std::string text;
    std::string keep;  // the default answer, with its mnemonic ("_Wait")
    std::string leave; // the other answer, with its mnemonic
  };
  enum class Answer { keep, leave };

  // Shows the question over `window`, kept above it, with the focus on `keep`;
  // Escape and closing the question answer `keep`. `answered` is called at
  // most once, on the main thread; it may destroy the question.
  [[nodiscard]] static std::unique_ptr<WindowQuestion> ask(WebWindow& window, const Texts& texts,
                                                           std::function<void(Answer)> answered);
  // Takes the question away, unanswered, if it is still up.
  ~WindowQuestion();
  WindowQuestion(const WindowQuestion&) = delete;
  WindowQuestion& operator=(const WindowQuestion&) = delete;

  struct Native;

 private:
  explicit WindowQuestion(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace penwick::platform::gui
