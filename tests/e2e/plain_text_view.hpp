// A plain GTK text view in a program of its own, typed into through the same
// input method as the window under test: what it holds after a key sequence
// is what the sequence gives in any program.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace penwick::e2e {

class PlainTextView {
 public:
  // Starts the view with `environment` added to the display's (a Pinyin
  // engine's) and waits until its window shows and the engine takes its
  // keys; its text goes to a file in `folder`.
  PlainTextView(const std::filesystem::path& folder, const std::vector<std::string>& environment);
  ~PlainTextView();
  PlainTextView(const PlainTextView&) = delete;
  PlainTextView& operator=(const PlainTextView&) = delete;

  // Runs xdotool `actions` after giving the view the keyboard.
  void in_view(const std::string& actions);
  // The view's text, the composition's passing text left out.
  [[nodiscard]] std::string text() const;
  // Whether the text comes to hold `expected` within `limit`.
  [[nodiscard]] bool text_becomes(const std::string& expected, std::chrono::milliseconds limit);

 private:
  // Types a probe word until the engine commits it as Chinese, emptying the
  // view after each try: an engine takes a new window's keys only once its
  // input context there is ready, and keys typed before reach the view plain.
  void await_input_method();
  // Empties the view and waits until its file says so.
  void clear();

  std::filesystem::path text_file_;
  pid_t pid_ = -1;
  std::string window_;
};

}  // namespace penwick::e2e
