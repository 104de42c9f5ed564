// Saving one small edit near the end of a long Chinese manuscript: how much
// dearer `apply_edits` (new bytes plus the partial map rebuild) is than
// copying the same bytes in memory, the floor of any save that rewrites the
// file. Building the whole map, done once when the document is read, is shown
// beside it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "offsets/offsets.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t characters = 1'000'000;
constexpr std::size_t characters_per_line = 40;
constexpr int repetitions = 101;

std::string chinese_document() {
  std::string bytes;
  bytes.reserve(characters * 3);
  for (std::size_t i = 0; i < characters; ++i) {
    if ((i + 1) % (characters_per_line + 1) == 0) {
      bytes += "\r\n";
    } else {
      bytes += "字";
    }
  }
  return bytes;
}

// Median microseconds of `work` over the repetitions.
template <class Work>
double median_microseconds(Work work) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + repetitions / 2, times.end());
  return times[repetitions / 2];
}

}  // namespace

int main() {
  using namespace penwick::offsets;
  const std::string bytes = chinese_document();
  const auto map = offset_map(bytes);
  if (!map) {
    std::fprintf(stderr, "offset_map failed: %s\n", map.error().c_str());
    return EXIT_FAILURE;
  }
  const std::size_t near_end = map->position_length - 100;
  const std::vector<TextEdit> edits{{near_end, near_end + 1, "改\n"}};

  std::size_t sink = 0;
  const double copy = median_microseconds([&] {
    const std::string copied(bytes);
    sink += copied.size();
  });
  const double edit = median_microseconds([&] {
    const auto result = apply_edits(*map, bytes, edits);
    if (!result) std::abort();
    sink += result->bytes.size() + result->map.checkpoints.size();
  });
  const double build = median_microseconds([&] { sink += offset_map(bytes)->checkpoints.size(); });

  std::printf("document: %zu characters, %zu bytes, %zu checkpoints\n", characters, bytes.size(),
              map->checkpoints.size());
  std::printf("copy bytes:            %10.1f us\n", copy);
  std::printf("apply_edits near end:  %10.1f us  ratio to copy %.2f\n", edit, edit / copy);
  std::printf("offset_map from start: %10.1f us  ratio to copy %.2f (once per read)\n", build, build / copy);
  return sink == 0 ? EXIT_FAILURE : EXIT_SUCCESS;
}
