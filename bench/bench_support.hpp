// Timing shared by the benchmarks: the best of several runs, which is the
// figure least disturbed by whatever else the machine is doing.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace penwick::bench {

template <typename Work>
double best_seconds(int runs, Work work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

inline double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// Other builds on the machine move every figure: says how busy it was.
inline void print_load_average() {
  if (std::ifstream load("/proc/loadavg"); load) {
    std::string averages;
    std::getline(load, averages);
    std::printf("load average: %s\n", averages.c_str());
  }
}

// A Chinese manuscript of about `characters` characters: chapters of forty
// lines, each line ended by `line_end`.
inline std::string chinese_manuscript(std::size_t characters, const std::string& line_end = "\n") {
  const std::string sentence = "他抬头望着远处的山，心里想着明天的路。";
  std::string text;
  std::size_t count = 0;
  for (int chapter = 1; count < characters; ++chapter) {
    text += "第" + std::to_string(chapter) + "章" + line_end + line_end;
    for (int line = 0; line < 40 && count < characters; ++line, count += 19) text += sentence + line_end;
  }
  return text;
}

// The floor of every save: the bytes written and synced in place.
inline void write_and_sync(const std::filesystem::path& path, const std::string& bytes) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0 || ::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(descriptor) != 0) {
    std::perror("write");
    std::exit(1);
  }
  ::close(descriptor);
}

}  // namespace penwick::bench
