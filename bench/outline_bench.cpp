// The book outline over a generated library of Chinese chapter files, beside
// its floor of reading and hashing every file (`b3sum` over the same files,
// in the same run): cold, when every document is analysed and stored in the
// cache, and warm, when every document is read, hashed and found there. The
// cold figure is split into the part spent matching the word pattern and the
// rest of the analysis, both measured over the texts held in memory.
//
// outline_bench [files]   (default 10,000 files of about 3,000 characters)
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
#include "text/lines.hpp"

namespace fs = std::filesystem;
using penwick::bench::best_seconds;
using penwick::search::ScopeDocument;

namespace {

// The outline and its reply, as the command makes them.
std::size_t outline(const std::vector<ScopeDocument>& documents, const fs::path& index) {
  auto entries = penwick::outline::outline_book(documents, index);
  if (!entries) {
    std::fprintf(stderr, "outline failed: %s\n", entries.error().c_str());
    std::exit(1);
  }
  return penwick::model::write_book_outline(*entries).value().size();
}

std::vector<std::string> normalized_texts(const std::vector<ScopeDocument>& documents) {
  std::vector<std::string> texts;
  for (const ScopeDocument& document : documents) {
    texts.push_back(penwick::text::normalize_newlines(penwick::files::read_text_file(document.path).value()));
  }
  return texts;
}

bool have_b3sum() { return std::system("b3sum --version >/dev/null 2>&1") == 0; }

// Every path once, each ended by a NUL, for `xargs -0`.
fs::path write_file_list(const fs::path& base, const std::vector<ScopeDocument>& documents) {
  const fs::path list = base / "files.list";
  std::ofstream out(list, std::ios::binary);
  for (const ScopeDocument& document : documents) out << document.path << '\0';
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
  const fs::path base = fs::temp_directory_path() / "penwick_outline_bench";
  fs::remove_all(base);
  const fs::path index = base / "index";
  std::size_t text_bytes = 0;
  const std::vector<ScopeDocument> documents = penwick::bench::make_chapter_library(base / "library", files, text_bytes);
  std::printf("library: %d files, %.1f million characters, %.1f MB of text\n", files,
              static_cast<double>(text_bytes) / 3 / 1e6, static_cast<double>(text_bytes) / 1e6);

  const double cold = best_seconds(3, [&] {
    fs::remove_all(index);
    outline(documents, index);
  });
  const double warm = best_seconds(5, [&] { outline(documents, index); });
  // A file where the index folder should be leaves the outline without a cache.
  const fs::path no_index = base / "no-index";
  std::ofstream(no_index).put('x');
  const double uncached = best_seconds(3, [&] { outline(documents, no_index); });

  const std::vector<std::string> texts = normalized_texts(documents);
  std::size_t words = 0;
  const double word_matching = best_seconds(3, [&] {
    words = 0;
    for (const std::string& text : texts) words += penwick::outline::word_pattern().count(text);
  });
  const double analysis = best_seconds(3, [&] {
    for (const std::string& text : texts) (void)penwick::outline::summarize_text(text);
  });

  std::printf("cold outline: %8.1f ms   word pattern %.1f ms (%.0f%% of cold, %zu words), "
              "the rest of the analysis %.1f ms (%.0f%%)\n",
              cold * 1e3, word_matching * 1e3, 100 * word_matching / cold, words, (analysis - word_matching) * 1e3,
              100 * (analysis - word_matching) / cold);
  std::printf("without cache: %7.1f ms   (the cold outline's stores take the difference)\n", uncached * 1e3);
  std::printf("warm outline: %8.1f ms\n", warm * 1e3);
  if (have_b3sum()) {
    const std::string command = "xargs -0 -a '" + write_file_list(base, documents).string() + "' b3sum >/dev/null";
    const double floor = best_seconds(5, [&] {
      if (std::system(command.c_str()) != 0) std::exit(1);
    });
    std::printf("b3sum floor:  %8.1f ms   cold ratio %.2f, warm ratio %.2f\n", floor * 1e3, cold / floor, warm / floor);
  } else {
    std::printf("b3sum is missing: no floor\n");
  }
  fs::remove_all(base);
  return 0;
}
