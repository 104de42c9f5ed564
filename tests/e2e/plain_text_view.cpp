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
