// A warm library search as a writer's script runs it: one `penwick-call
// find_in_library` process over a generated library of novel text (2,000
// chapters of about 4,000 characters and a manuscript of 2,000,000), beside
// `rg -F -c` over the same folder for the same text; and the search of the
// manuscript alone (its own scope), beside `rg -F -c` on that file and
// beside the library search. Each is started the same way and timed from
// spawn to exit, run after run in turn. The queries: a rare word, a phrase,
// a Latin word and the most common character. The first call builds the
// index and is not timed. Each total is checked against the occurrences
// ripgrep finds (`rg -o -F`, one line each), which `rg -c` does not give (it
// counts lines). Prints the medians and the best of each, their ratios, and
// the load.
//
// call_search_bench [chapters [runs]]   (default 2,000 chapters, 21 runs)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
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

// Runs the commands in turn, run after run, so that a busy moment of the
// machine falls on all alike.
std::vector<Timing> time_in_turn(const std::vector<std::vector<std::string>>& commands, const std::string& output,
                                 int runs) {
  std::vector<std::vector<double>> times(commands.size());
  for (int i = 0; i < runs; ++i) {
    for (std::size_t c = 0; c < commands.size(); ++c) times[c].push_back(timed_run(commands[c], output));
  }
  std::vector<Timing> timings;
  for (std::vector<double>& each : times) {
    std::ranges::sort(each);
    timings.push_back({each[each.size() / 2], each.front()});
  }
  return timings;
}

void print_timing(const char* name, const Timing& timing) {
  std::printf("  %-34s median %6.1f ms, best %6.1f ms\n", name, timing.median * 1e3, timing.best * 1e3);
}

void print_ratio(const char* name, const Timing& ours, const Timing& peer) {
  std::printf("    %-32s ratio (medians) %.2f  (bests) %.2f\n", name, ours.median / peer.median, ours.best / peer.best);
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

  const auto search = [&](std::string_view rel, const std::string& query) {
    return std::vector<std::string>{call.string(),
                                    "--app-folder",
                                    (base / "app").string(),
                                    "--documents",
                                    (base / "docs").string(),
                                    "find_in_library",
                                    R"({"at":{"root":"managed","rel":")" + std::string(rel) + R"("},"query":")" + query +
                                        "\"}"};
  };
  const std::string output = (base / "output").string();
  std::printf("first call (builds the index): %.2f s\n", timed_run(search("", queries.rare_word), output));

  const fs::path manuscript = library / penwick::bench::manuscript_rel;
  bool agree = true;
  const auto check_total = [&](std::string_view rel, const std::string& query, const fs::path& searched) {
    timed_run(search(rel, query), output);
    const long total = total_of(read_all(output));
    const long counted = occurrences(searched, query);
    agree = agree && total == counted;
    return std::to_string(total) + (total == counted ? "" : " (rg -o: " + std::to_string(counted) + ", MISMATCH)");
  };
  for (const auto& [name, query] : queries.all()) {
    const std::string library_total = check_total("", query, library);
    const std::string manuscript_total = check_total(penwick::bench::manuscript_rel, query, manuscript);
    const std::vector<Timing> timings = time_in_turn({search("", query), {"rg", "-F", "-c", query, library.string()},
                                                      search(penwick::bench::manuscript_rel, query),
                                                      {"rg", "-F", "-c", query, manuscript.string()}},
                                                     output, runs);
    penwick::bench::print_load_average();
    std::printf("%-16s %-12s library total %s, manuscript total %s\n", name, query.c_str(), library_total.c_str(),
                manuscript_total.c_str());
    print_timing("library: penwick-call find_in_library", timings[0]);
    print_timing("library: rg -F -c", timings[1]);
    print_ratio("library search / rg", timings[0], timings[1]);
    print_timing("manuscript: penwick-call (its scope)", timings[2]);
    print_timing("manuscript: rg -F -c on the file", timings[3]);
    print_ratio("manuscript search / rg", timings[2], timings[3]);
    print_ratio("manuscript / library search", timings[2], timings[0]);
  }
  fs::remove_all(base);
  return agree ? 0 : 1;
}
