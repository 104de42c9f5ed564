// A program started with its standard output and error read through one
// pipe, for the tests that run the command-line caller as a process of its
// own: what it printed, how it ended, and the most memory it held.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace penwick::testing {

class Process {
 public:
  explicit Process(const std::vector<std::string>& arguments) {
    forget_own_peak();
    int pipe_ends[2];
    EXPECT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    output_ = pipe_ends[0];
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    if (pid_ > 0) (void)wait();
    if (output_ >= 0) ::close(output_);
  }

  // Whether the program has not ended yet.
  bool running() {
    if (pid_ > 0 && ::wait4(pid_, &status_, WNOHANG, &usage_) == pid_) pid_ = -1;
    return pid_ > 0;
  }

  // The next line of output, without its line break.
  std::string read_line() {
    std::string line;
    char c = 0;
    while (::read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  // Waits for the end: the exit code (-1 after a signal), and the rest of
  // the output. A process still running after `most` is killed: a guard
  // against a hang, not a measure of speed.
  int wait(std::chrono::seconds most = std::chrono::seconds(600)) {
    const auto deadline = std::chrono::steady_clock::now() + most;
    char buffer[4096];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{.fd = output_, .events = POLLIN, .revents = 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0) {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        timed_out_ = true;
        break;
      }
      const ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0) break;
      rest_.append(buffer, static_cast<std::size_t>(got));
    }
    if (pid_ > 0) ::wait4(pid_, &status_, 0, &usage_);
    pid_ = -1;
    peak_kib_ = usage_.ru_maxrss;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  [[nodiscard]] const std::string& rest() const { return rest_; }
  [[nodiscard]] bool timed_out() const { return timed_out_; }
  // The most memory the process held, in KiB, once it ended.
  [[nodiscard]] long peak_kib() const { return peak_kib_; }

 private:
  // The program starts in this process's memory, whose peak Linux counts as
  // the program's own: it starts again from what this process holds now.
  static void forget_own_peak() {
    const int clear = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(clear, 0);
    EXPECT_EQ(::write(clear, "5", 1), 1);
    ::close(clear);
  }

  pid_t pid_ = -1;
  int status_ = 0;
  rusage usage_{};
  int output_ = -1;
  std::string rest_;
  bool timed_out_ = false;
  long peak_kib_ = 0;
};

}  // namespace penwick::testing
