// Shared test helpers: a fresh temporary folder per test, tiny file helpers,
// a matcher for "failed with this error text", scoped fault injection and the
// sweep that fails each file-system call of an attempt in turn.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fault_injection.hpp"

namespace penwick::testing {

namespace fs = std::filesystem;

// A new empty folder, removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const fs::path& path() const { return path_; }
  [[nodiscard]] fs::path operator/(std::string_view name) const { return path_ / fs::path(std::u8string(name.begin(), name.end())); }

 private:
  fs::path path_;
};

// While it lives, new TempFolders are made in /dev/shm when there is such a
// folder (TMPDIR points there); the old TMPDIR comes back at its end.
class TemporaryFoldersInMemory {
 public:
  TemporaryFoldersInMemory();
  ~TemporaryFoldersInMemory();
  TemporaryFoldersInMemory(const TemporaryFoldersInMemory&) = delete;
  TemporaryFoldersInMemory& operator=(const TemporaryFoldersInMemory&) = delete;

 private:
  std::optional<std::string> previous_;
};

void write_bytes(const fs::path& path, std::string_view bytes);
[[nodiscard]] std::string read_bytes(const fs::path& path);
// Names in `folder` (not recursive), sorted.
[[nodiscard]] std::vector<std::string> folder_names(const fs::path& folder);
// The file's BLAKE3 as the Debian tool `b3sum` prints it (64 hexadecimal
// characters): an oracle for revisions; empty when the tool cannot run.
[[nodiscard]] std::string b3sum_of(const fs::path& path);

// Arms one injected failure for the scope and clears every armed failure at
// its end, so a failing assertion cannot leak it into the next test.
class ScopedFailure {
 public:
  ScopedFailure(platform::Operation operation, int nth_call, int error_number) {
    platform::inject_failure(operation, nth_call, error_number);
  }
  ~ScopedFailure() { platform::clear_injected_failures(); }
  ScopedFailure(const ScopedFailure&) = delete;
  ScopedFailure& operator=(const ScopedFailure&) = delete;
};

// Every kind of file-system operation the seam can make fail, for tests
// that fail each step of an operation in turn.
inline constexpr platform::Operation every_operation[] = {
    platform::Operation::create_file, platform::Operation::read,   platform::Operation::write,
    platform::Operation::set_permissions, platform::Operation::sync, platform::Operation::rename,
    platform::Operation::remove, platform::Operation::create_folder, platform::Operation::copy,
};

// After a run with the `nth_call`-th call of `operation` armed to fail:
// whether that failure fired (one that did not would still fire within
// `nth_call` more calls). Leaves nothing armed.
[[nodiscard]] bool injected_failure_fired(platform::Operation operation, int nth_call);

// One run of a fault sweep: the `nth_call`-th call of `operation` fails with
// EIO while the attempt runs.
class InjectedFailure {
 public:
  InjectedFailure(platform::Operation operation, int nth_call) : operation_(operation), nth_call_(nth_call) {}

  [[nodiscard]] platform::Operation operation() const { return operation_; }
  // Whether the attempt reached the failing call.
  [[nodiscard]] bool fired() const { return fired_; }

  // Runs `attempt` with the failure armed and answers what it answered;
  // nothing stays armed afterwards, so the checks that follow run unhindered.
  template <typename Attempt>
  auto operator()(Attempt&& attempt) {
    ScopedFailure armed(operation_, nth_call_, EIO);
    auto result = std::forward<Attempt>(attempt)();
    fired_ = injected_failure_fired(operation_, nth_call_);
    return result;
  }

 private:
  platform::Operation operation_;
  int nth_call_;
  bool fired_ = false;
};

// Calls `run(step)` with a fresh `Step(operation, nth_call)` for each of
// `operations` and its 1st, 2nd, 3rd... call, until the attempt no longer
// reaches that call (`step.fired()` false).
template <typename Step, typename Run>
void sweep_steps(std::span<const platform::Operation> operations, Run&& run) {
  constexpr int most_calls = 500;
  for (const platform::Operation operation : operations) {
    for (int nth_call = 1;; ++nth_call) {
      SCOPED_TRACE(::testing::Message() << "operation " << static_cast<int>(operation) << ", call " << nth_call);
      ASSERT_LT(nth_call, most_calls) << "the attempt never stops reaching the injected step";
      Step step(operation, nth_call);
      run(step);
      if (!step.fired()) break;
    }
  }
}

// Calls `run(failure)` for every kind of operation with its 1st, 2nd, 3rd...
// call failing, until the attempt no longer reaches that call: a failure the
// attempt gets through (a folder sync whose failure is dropped on purpose)
// does not end the sweep early. `run` makes a fresh fixture, runs the attempt
// through `failure` and checks what is left.
template <typename Run>
void sweep_injected_failures(Run&& run) {
  sweep_steps<InjectedFailure>(every_operation, std::forward<Run>(run));
}

// One run of a crash sweep: the attempt runs in a child process that is
// killed (SIGKILL) right before its `nth_call`-th call of `operation`, the
// crash of a process at exactly that step. The child ends with _exit, so none
// of the test's own state is torn down in it.
class InjectedCrash {
 public:
  InjectedCrash(platform::Operation operation, int nth_call) : operation_(operation), nth_call_(nth_call) {}

  // Whether the child died at the call; otherwise it ran to its end without
  // reaching it.
  [[nodiscard]] bool fired() const { return killed_; }

  // Runs `attempt` in the child and waits for it to end.
  void operator()(const std::function<void()>& attempt);

 private:
  platform::Operation operation_;
  int nth_call_;
  bool killed_ = false;
};

// The operations that change the disk. A kill right before a read or a sync
// leaves the disk as a kill before the next of these would (a killed process
// loses nothing it wrote), so crash sweeps stop only here.
inline constexpr platform::Operation disk_changing_operations[] = {
    platform::Operation::create_file, platform::Operation::write,  platform::Operation::set_permissions,
    platform::Operation::rename,      platform::Operation::remove, platform::Operation::create_folder,
    platform::Operation::copy,
};

// Calls `run(crash)` for every operation that changes the disk with its 1st,
// 2nd, 3rd... call killing the child, until the attempt no longer reaches
// that call. `run` makes a fresh fixture, runs the attempt through `crash` and
// checks what the crash left.
//
// The fixtures are made in memory (/dev/shm where there is one): a killed
// process loses nothing it wrote, so the syncs that guard against power loss
// play no part here and would only make each run slow.
template <typename Run>
void sweep_crashes(Run&& run) {
  const TemporaryFoldersInMemory in_memory;
  sweep_steps<InjectedCrash>(disk_changing_operations, std::forward<Run>(run));
}

// A child process running `attempt`, stopped (SIGSTOP) right before its
// `nth_call`-th call of `operation` until `finish`. Killed if still running
// when the object goes away.
class StoppedChild {
 public:
  StoppedChild(platform::Operation operation, int nth_call, const std::function<bool()>& attempt);
  StoppedChild(const StoppedChild&) = delete;
  StoppedChild& operator=(const StoppedChild&) = delete;
  ~StoppedChild();

  // Whether the child stopped at the call (rather than ending before it).
  [[nodiscard]] bool stopped() const { return stopped_; }
  // Continues the child and waits for its end: whether `attempt` answered true.
  [[nodiscard]] bool finish();

 private:
  int pid_ = -1;
  bool stopped_ = false;
};

// EXPECT_THAT(result, FailsWith("CONFLICT")) for any std::expected<T, std::string>.
MATCHER_P(FailsWith, text, "fails with \"" + std::string(text) + "\"") {
  if (arg.has_value()) {
    *result_listener << "which succeeded";
    return false;
  }
  *result_listener << "which failed with \"" << arg.error() << "\"";
  return arg.error() == std::string(text);
}

// EXPECT_THAT(result, FailsStartingWith("prefix")).
MATCHER_P(FailsStartingWith, prefix, "fails with a text starting \"" + std::string(prefix) + "\"") {
  if (arg.has_value()) {
    *result_listener << "which succeeded";
    return false;
  }
  *result_listener << "which failed with \"" << arg.error() << "\"";
  return std::string_view(arg.error()).starts_with(std::string_view(prefix));
}

MATCHER(Succeeds, "succeeds") {
  if (arg.has_value()) return true;
  *result_listener << "which failed with \"" << arg.error() << "\"";
  return false;
}

}  // namespace penwick::testing
