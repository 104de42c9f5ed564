/*
 * Runs the text view as a child process and reads what it holds back from the file it writes. The
 * constructor starts it with the display's environment plus the caller's, finds its window by
 * process id and exact title, then probes the input method before returning, so each test begins
 * with an engine that already composes. clear empties the view by sending the child SIGUSR1, and
 * the destructor kills and reaps it.
 */
#include "plain_text_view.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>


#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {

PlainTextView::PlainTextView(const fs::path& folder, const std::vector<std::string>& environment)
    : text_file_(folder / "text-view.txt") {
  fs::create_directories(folder);
  std::vector<std::string> full = display_environment();
  full.insert(full.end(), environment.begin(), environment.end());
  pid_ = start_with_driver({PENWICK_TEXT_VIEW, text_file_.string()}, full, (folder / "text-view-output.txt").string());
  EXPECT_TRUE(eventually([&] {
    window_ = run_command("xdotool search --onlyvisible --pid " + std::to_string(pid_) +
                          " --name '^text view$' 2>/dev/null | head -n 1");
    return !window_.empty();
  })) << "the text view never showed";
  await_input_method();
}

namespace {

// Whether every key of "nihao " has given its text: the space commits a word
// the engine composed, or goes in itself after letters that reached the view plain.
bool probe_done(const std::string& text) {
  // The last byte of a multi-byte UTF-8 character such as 好 is 0x80 or above, so either a trailing
  // space or any non-ASCII end counts as finished; "nihao" still waiting for its space does not.
  return !text.empty() && (text.back() == ' ' || static_cast<unsigned char>(text.back()) >= 0x80);
}

}  // namespace

void PlainTextView::await_input_method() {
  // The first word also waits while the engine loads its dictionaries.
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (std::chrono::steady_clock::now() < deadline) {
    in_view("type --delay 30 'nihao '");
    static_cast<void>(eventually([&] { return probe_done(text()); }, 90s));
    const std::string probed = text();
    // Clearing before the check leaves the view empty both after a success and after plain "nihao
    // " that the next try must not build on.
    clear();
    if (probed == "你好") return;
  }
  ADD_FAILURE() << "the input method never took the text view's keys";
}

void PlainTextView::clear() {
  if (pid_ > 0) ::kill(pid_, SIGUSR1);
  EXPECT_TRUE(text_becomes("", 20s)) << "the text view still holds " << text();
}

PlainTextView::~PlainTextView() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

void PlainTextView::in_view(const std::string& actions) {
  static_cast<void>(run_command("xdotool windowactivate --sync " + window_ + " " + actions));
}

std::string PlainTextView::text() const {
  return fs::exists(text_file_) ? penwick::testing::read_bytes(text_file_) : std::string();
}

bool PlainTextView::text_becomes(const std::string& expected, std::chrono::milliseconds limit) {
  return eventually([&] { return text() == expected; }, limit);
}

}  // namespace penwick::e2e
