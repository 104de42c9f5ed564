// Programs run as processes by the benchmarks, so that each figure stands
// beside its peer's as a writer meets both: process against process, start
// and exit included. A program that fails ends the benchmark.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace penwick::bench {

inline std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// `penwick-call` of the same build as the benchmark.
inline std::filesystem::path penwick_call_path() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "penwick-call";
}

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the program with standard output into `output_file` (or into a pipe
// read by `output`, when none is given) and answers its exit status.
inline int run_program(const std::vector<std::string>& arguments, const std::string& output_file, std::string* output) {
  int pipe_ends[2];
  if (output_file.empty() && pipe(pipe_ends) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output_file.empty()) {
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", arguments[0].c_str());
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (output_file.empty()) {
    close(pipe_ends[1]);
    char buffer[65536];
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
      if (output != nullptr) output->append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

inline void check_exit(int status, const std::string& program) {
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", program.c_str());
    std::exit(1);
  }
}

// The time from spawn to exit, standard output into `output_file`.
inline double timed_run(const std::vector<std::string>& arguments, const std::string& output_file) {
  const auto start = std::chrono::steady_clock::now();
  check_exit(run_program(arguments, output_file, nullptr), arguments[0]);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A process's wall time, peak memory, bytes written to the disk (not those
// of files deleted before they were written out) and standard output (or
// nothing, when it goes to a file).
struct Measured {
  double seconds = 0;
  long peak_kb = 0;
  std::uint64_t written_bytes = 0;
  std::string output;
};

// Runs under /usr/bin/time, which forks the command from its own small
// process: the peak it reports is the command's alone, while a child of this
// process would carry this process's peak over its exec.
inline Measured run_measured(const std::vector<std::string>& command, const std::string& output_file = {}) {
  const std::filesystem::path figures_file =
      std::filesystem::temp_directory_path() / ("penwick-bench-figures-" + std::to_string(getpid()));
  std::vector<std::string> arguments = {"/usr/bin/time", "-f", "%M %O", "-o", figures_file.string()};
  arguments.insert(arguments.end(), command.begin(), command.end());
  Measured measured;
  const auto start = std::chrono::steady_clock::now();
  check_exit(run_program(arguments, output_file, &measured.output), command[0]);
  measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::uint64_t blocks = 0;  // of 512 bytes
  std::ifstream(figures_file) >> measured.peak_kb >> blocks;
  measured.written_bytes = blocks * 512;
  std::filesystem::remove(figures_file);
  return measured;
}

}  // namespace penwick::bench
