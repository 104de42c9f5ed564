// The book outline as a writer's script asks for it: `penwick-call
// book_outline` over a generated library of novel text (10,000 chapters of
// about 4,000 characters and a manuscript of 2,000,000), beside its floor of
// reading and hashing every file, `b3sum` over the same files, both as
// processes timed from spawn to exit, run after run in turn: cold, when every
// document is analysed and stored in the cache, and warm, when every
// document is read, hashed and found there. The cold figure is split into
// the part spent matching the word pattern and the rest of the analysis,
// both measured in this process over the texts held in memory.
//
// outline_bench [chapters [runs]]   (default 10,000 chapters, 11 runs)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "chapter_library.hpp"
#include "files/files.hpp"
#include "outline/outline.hpp"
#include "outline/patterns.hpp"
#include "processes.hpp"
#include "text/lines.hpp"

namespace fs = std::filesystem;
using penwick::bench::best_seconds;
using penwick::bench::timed_run;
using penwick::search::ScopeDocument;

namespace {

std::vector<std::string> normalized_texts(const std::vector<ScopeDocument>& documents) {
  std::vector<std::string> texts;
  for (const ScopeDocument& document : documents) {
    texts.push_back(penwick::text::normalize_newlines(penwick::files::read_text_file(document.path).value()));
  }
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int chapters = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  if (std::system("b3sum --version >/dev/null 2>&1") != 0) {
    std::printf("b3sum is missing: nothing to compare with\n");
    return 0;
  }
  const fs::path call = penwick::bench::penwick_call_path();
  const fs::path base = fs::temp_directory_path() / "penwick_outline_bench";
  fs::remove_all(base);
  const fs::path library = base / "docs" / "Penwick" / "文稿箱";
  std::size_t text_bytes = 0;
  const std::vector<ScopeDocument> documents =
      penwick::bench::make_novel_library(library, chapters, 4000, 2'000'000, text_bytes);
  std::printf("library: %d chapters and a manuscript of 2,000,000 characters, %.1f MB of text\n", chapters,
              static_cast<double>(text_bytes) / 1e6);

  const std::vector<std::string> outline{call.string(), "--app-folder", (base / "app").string(), "--documents",
                                         (base / "docs").string(), "book_outline",
                                         R"({"at":{"root":"managed","rel":""}})"};
  // Every path once, each ended by a NUL, for `xargs -0`.
  const fs::path list = base / "files.list";
  {
    std::ofstream out(list, std::ios::binary);
    for (const ScopeDocument& document : documents) out << document.path << '\0';
  }
  const std::vector<std::string> floor{"xargs", "-0", "-a", list.string(), "b3sum"};
  const std::string output = (base / "output").string();
  const fs::path index = base / "docs" / "Penwick" / ".penwick";

  std::vector<double> cold_times, warm_times, floor_times;
  for (int i = 0; i < runs; ++i) {
    fs::remove_all(index);
    cold_times.push_back(timed_run(outline, output));
    warm_times.push_back(timed_run(outline, output));
    floor_times.push_back(timed_run(floor, output));
  }
  const double cold = penwick::bench::median(cold_times), warm = penwick::bench::median(warm_times), b3sum = penwick::bench::median(floor_times);

  const std::vector<std::string> texts = normalized_texts(documents);
  std::size_t words = 0;
  const double word_matching = best_seconds(3, [&] {
    words = 0;
    for (const std::string& text : texts) words += penwick::outline::word_pattern().count(text);
  });
  const double analysis = best_seconds(3, [&] {
    for (const std::string& text : texts) (void)penwick::outline::summarize_text(text);
  });
  penwick::bench::print_load_average();
  std::printf("medians of %d runs, processes from spawn to exit:\n", runs);
  std::printf("  cold penwick-call book_outline %8.1f ms   (in this process: word pattern %.1f ms, %zu words; "
              "the rest of the analysis %.1f ms)\n",
              cold * 1e3, word_matching * 1e3, words, (analysis - word_matching) * 1e3);
  std::printf("  warm penwick-call book_outline %8.1f ms\n", warm * 1e3);
  std::printf("  b3sum over the same files      %8.1f ms   cold ratio %.2f, warm ratio %.2f\n", b3sum * 1e3,
              cold / b3sum, warm / b3sum);
  fs::remove_all(base);
  return 0;
}
