// A warm library search as a writer's script runs it: one `penwick-call
// find_in_library` process over a generated library of 2,000 Chinese
// chapter files (process start included), beside `rg -F -c` over the same
// folder for the same text, each started the same way and timed from spawn
// to exit. The first call builds the index and is not timed. Prints the
// median and the best of each, their ratio, and both counts, which must
// agree.
//
// call_search_bench [files [runs]]   (default 2,000 files, 21 runs)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "chapter_library.hpp"

namespace fs = std::filesystem;

extern char** environ;

namespace {

const std::string query = "李明远";

// Runs the program with standard output into `output` and answers the time
// from spawn to exit; a failure ends the benchmark.
double timed_run(const std::vector<std::string>& arguments, const fs::path& output) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
      waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return seconds;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The search's "total" from its JSON answer.
long total_of(const std::string& answer) {
  const std::size_t at = answer.find("\"total\":");
  return at == std::string::npos ? -1 : std::atol(answer.c_str() + at + 8);
}

// The sum of rg's per-file counts ("path:count" lines).
long sum_of_counts(const std::string& output) {
  long sum = 0;
  for (std::size_t line = 0; line < output.size();) {
    const std::size_t end = output.find('\n', line);
    const std::size_t colon = output.rfind(':', end);
    sum += std::atol(output.c_str() + colon + 1);
    line = end == std::string::npos ? output.size() : end + 1;
  }
  return sum;
}

struct Timing {
  double median;
  double best;
};

// Alternates the two programs run by run, so that a busy moment of the
// machine falls on both alike.
std::pair<Timing, Timing> time_both(const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                                    const fs::path& output, int runs) {
  std::vector<double> our_times;
  std::vector<double> peer_times;
  for (int i = 0; i < runs; ++i) {
    our_times.push_back(timed_run(ours, output));
    peer_times.push_back(timed_run(peer, output));
  }
  const auto summary = [](std::vector<double>& times) {
    std::ranges::sort(times);
    return Timing{times[times.size() / 2], times.front()};
  };
  return {summary(our_times), summary(peer_times)};
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  penwick::bench::print_load_average();
  const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
  if (std::system("rg --version >/dev/null 2>&1") != 0) {
    std::printf("rg is missing: nothing to compare with\n");
    return 0;
  }
  const fs::path call = fs::canonical("/proc/self/exe").parent_path().parent_path() / "penwick-call";
  const fs::path base = fs::temp_directory_path() / "penwick_call_search_bench";
  fs::remove_all(base);
  const fs::path library = base / "docs" / "Penwick" / "文稿箱";
  std::size_t text_bytes = 0;
  penwick::bench::make_chapter_library(library, files, text_bytes);
  std::printf("library: %d files, %.1f MB of text\n", files, static_cast<double>(text_bytes) / 1e6);

  const std::vector<std::string> ours{call.string(),
                                      "--app-folder",
                                      (base / "app").string(),
                                      "--documents",
                                      (base / "docs").string(),
                                      "find_in_library",
                                      R"({"at":{"root":"managed","rel":""},"query":")" + query + "\"}"};
  const std::vector<std::string> peer{"rg", "-F", "-c", query, library.string()};
  const fs::path output = base / "output";
  const double first = timed_run(ours, output);
  std::printf("first call (builds the index): %.2f s\n", first);
  const long total = total_of(read_all(output));
  timed_run(peer, output);
  const long counted = sum_of_counts(read_all(output));
  std::printf("total %ld, rg's count %ld%s\n", total, counted, total == counted ? "" : "   MISMATCH");

  const auto [warm, rg] = time_both(ours, peer, output, runs);
  std::printf("warm penwick-call find_in_library: median %6.1f ms, best %6.1f ms\n", warm.median * 1e3, warm.best * 1e3);
  std::printf("rg -F -c:                          median %6.1f ms, best %6.1f ms\n", rg.median * 1e3, rg.best * 1e3);
  std::printf("ratio (medians) %.2f   (bests) %.2f\n", warm.median / rg.median, warm.best / rg.best);
  fs::remove_all(base);
  return total == counted ? 0 : 1;
}
