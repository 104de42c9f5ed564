// Timing shared by the benchmarks: the best of several runs, which is the
// figure least disturbed by whatever else the machine is doing.
#pragma once

#include <algorithm>
#include <chrono>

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

}  // namespace penwick::bench
