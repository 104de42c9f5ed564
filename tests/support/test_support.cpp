/*
 * Implements the shared test helpers: temporary folders, redirection of TMPDIR to /dev/shm,
 * whole-file reads and writes, a `b3sum` pipe and the process-based fault steps. InjectedCrash and
 * StoppedChild each fork a child that arms `platform::inject_signal` before it runs the attempt,
 * so the signal reaches only the child; the parent learns from `waitpid` how the child ended.
 * `injected_failure_fired` probes the failure that is still armed after an attempt, to tell
 * whether the attempt used it up.
 */
#include "support/test_support.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/random_name.hpp"

namespace penwick::testing {

TempFolder::TempFolder() {
  // On POSIX, temp_directory_path reads TMPDIR, so while a TemporaryFoldersInMemory lives the
  // folder is made under /dev/shm.
  path_ = fs::temp_directory_path() / platform::random_name("penwick-test-", 10);
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind silently.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

TemporaryFoldersInMemory::TemporaryFoldersInMemory() {
  // previous_ stays empty when TMPDIR was unset, so the destructor unsets it instead of setting it
  // to an empty string.
  if (const char* tmpdir = std::getenv("TMPDIR")) previous_ = tmpdir;
  std::error_code ignored;
  // TMPDIR is left unchanged unless /dev/shm is a folder this process may write to.
  if (fs::is_directory("/dev/shm", ignored) && ::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
}

TemporaryFoldersInMemory::~TemporaryFoldersInMemory() {
  if (previous_) {
    ::setenv("TMPDIR", previous_->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked after the write, so a failed open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write test file " + path.string());
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read test file " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string b3sum_of(const fs::path& path) {
  // With --no-names the first line of output starts with the hash itself.
  const std::string command = "b3sum --no-names '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  char line[128] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  // The first 64 characters are the hexadecimal hash; if popen fails or nothing is printed (the
  // tool is missing, say), the answer is an empty string.
  return got ? std::string(line, 64) : std::string();
}

std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  // directory_iterator gives no fixed order, so sorting makes the result comparable in tests.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

bool injected_failure_fired(platform::Operation operation, int nth_call) {
  bool pending = false;
  // Each probe counts as one more call of `operation`; a failure that is handed out within
  // `nth_call` probes was still waiting, so the attempt never reached it.
  for (int call = 0; call < nth_call && !pending; ++call) pending = platform::take_injected_failure(operation).has_value();
  platform::clear_injected_failures();
  return !pending;
}

void InjectedCrash::operator()(const std::function<void()>& attempt) {
  const pid_t child = ::fork();
  // A negative pid means fork failed.
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Armed only in the child, so the test process itself is never signalled.
    platform::inject_signal(operation_, nth_call_, SIGKILL);
    attempt();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Death by SIGKILL means the child reached the armed call.
  killed_ = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  // Any other ending, such as a nonzero exit or another signal, fails the test.
  ASSERT_TRUE(killed_ || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
}

StoppedChild::StoppedChild(platform::Operation operation, int nth_call, const std::function<bool()>& attempt) {
  pid_ = ::fork();
  if (pid_ == 0) {
    // The exit code carries the attempt's answer: 0 for true, 1 for false.
    platform::inject_signal(operation, nth_call, SIGSTOP);
    ::_exit(attempt() ? 0 : 1);
  }
  int status = 0;
  // With WUNTRACED, waitpid returns when the child stops as well as when it ends.
  if (pid_ > 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_) {
    stopped_ = WIFSTOPPED(status);
    // A child that ended before reaching the call has already been reaped; pid_ -1 keeps finish
    // and the destructor from signalling that pid.
    if (!stopped_) pid_ = -1;
  }
}

StoppedChild::~StoppedChild() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  // Waiting reaps the killed child so it does not linger as a zombie.
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

bool StoppedChild::finish() {
  if (pid_ <= 0) return false;
  ::kill(pid_, SIGCONT);
  int status = 0;
  const bool ended = ::waitpid(pid_, &status, 0) == pid_;
  // Clearing pid_ stops the destructor from killing the same pid again.
  pid_ = -1;
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace penwick::testing
