// A warm library search as a writer's script runs it: one `penwick-call
// find_in_library` process over a generated library of novel text (2,000
// chapters of about 4,000 characters and a manuscript of 2,000,000), beside
// `rg -F -c` over the same folder for the same text, each started the same
// way and timed from spawn to exit, run after run in turn. The queries: a
// rare word, a phrase, a Latin word and the most common character. The
// first call builds the index and is not timed. Each total is checked
// against the occurrences ripgrep finds (`rg -o -F`, one line each), which
// `rg -c` does not give (it counts lines). Prints the medians and the best
// of each, their ratios, and the load.
//
// call_search_bench [chapters [runs]]   (default 2,000 chapters, 21 runs)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "chapter_library.hpp"
#include "processes.hpp"

namespace fs = std::filesystem;
using penwick::bench::read_all;
using penwick::bench::timed_run;

namespace {

// The search's "total" from its JSON answer.
long total_of(const std::string& answer) {
  const std::size_t at = answer.find("\"total\":");
  return at == std::string::npos ? -1 : std::atol(answer.c_str() + at + 8);
}

long occurrences(const fs::path& library, const std::string& query) {
  std::string matches;
  penwick::bench::check_exit(penwick::bench::run_program({"rg", "-o", "-F", "-N", query, library.string()}, {},
                                                         &matches),
                             "rg -o");
  return static_cast<long>(std::ranges::count(matches, '\n'));
}

struct Timing {
  double median;
  double best;
};

// Alternates the two programs run by run, so that a busy moment of the
// machine falls on both alike.
std::pair<Timing, Timing> time_both(const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                                    const std::string& output, int runs) {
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
  const int chapters = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
  if (std::system("rg --version >/dev/null 2>&1") != 0) {
    std::printf("rg is missing: nothing to compare with\n");
    return 0;
  }
  const fs::path call = penwick::bench::penwick_call_path();
  const fs::path base = fs::temp_directory_path() / "penwick_call_search_bench";
  fs::remove_all(base);
  const fs::path library = base / "docs" / "Penwick" / "文稿箱";
  std::size_t text_bytes = 0;
  penwick::bench::make_novel_library(library, chapters, 4000, 2'000'000, text_bytes);
  const penwick::bench::LibraryQueries queries = penwick::bench::library_queries(library);
  std::printf("library: %d chapters and a manuscript of 2,000,000 characters, %.1f MB of text\n", chapters,
              static_cast<double>(text_bytes) / 1e6);

  const auto search = [&](const std::string& query) {
    return std::vector<std::string>{call.string(),
                                    "--app-folder",
                                    (base / "app").string(),
                                    "--documents",
                                    (base / "docs").string(),
                                    "find_in_library",
                                    R"({"at":{"root":"managed","rel":""},"query":")" + query + "\"}"};
  };
  const std::string output = (base / "output").string();
  std::printf("first call (builds the index): %.2f s\n", timed_run(search(queries.rare_word), output));

  bool agree = true;
  for (const auto& [name, query] : queries.all()) {
    timed_run(search(query), output);
    const long total = total_of(read_all(output));
    const long counted = occurrences(library, query);
    agree = agree && total == counted;
    const auto [warm, rg] = time_both(search(query), {"rg", "-F", "-c", query, library.string()}, output, runs);
    penwick::bench::print_load_average();
    std::printf("%-16s %-12s total %7ld (rg -o: %ld%s)\n", name, query.c_str(), total, counted,
                total == counted ? "" : ", MISMATCH");
    std::printf("  penwick-call find_in_library: median %6.1f ms, best %6.1f ms\n", warm.median * 1e3,
                warm.best * 1e3);
    std::printf("  rg -F -c:                     median %6.1f ms, best %6.1f ms   ratio (medians) %.2f  (bests) %.2f\n",
                rg.median * 1e3, rg.best * 1e3, warm.median / rg.median, warm.best / rg.best);
  }
  fs::remove_all(base);
  return agree ? 0 : 1;
}
