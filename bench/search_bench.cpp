// The library search over a generated library of Chinese chapter files: the
// first search (which builds the index), then warm searches for a
// three-character name, a two-character word and a single character, each
// beside `rg -F -c` over the same folder in the same run; and the index's
// size beside the text's.
//
// search_bench [files]   (default 2,000 files of about 3,000 characters;
//                         10000 for the 30-million-character library)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "chapter_library.hpp"
#include "search/search.hpp"

namespace fs = std::filesystem;
using penwick::search::ScopeDocument;

namespace {

std::size_t search_total(const fs::path& index, const std::vector<ScopeDocument>& documents, const std::string& query) {
  auto result = penwick::search::search_library(index, documents, query, 0);
  if (!result) {
    std::fprintf(stderr, "search failed: %s\n", result.error().c_str());
    std::exit(1);
  }
  return result->total;
}

bool have_ripgrep() { return std::system("rg --version >/dev/null 2>&1") == 0; }

void ripgrep(const fs::path& library, const std::string& query) {
  const std::string command = "rg -F -c '" + query + "' '" + library.string() + "' >/dev/null";
  if (std::system(command.c_str()) < 0) std::exit(1);
}

std::uintmax_t size_if_present(const fs::path& path) { return fs::exists(path) ? fs::file_size(path) : 0; }

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
  const fs::path base = fs::temp_directory_path() / "penwick_search_bench";
  fs::remove_all(base);
  const fs::path library = base / "library";
  const fs::path index = base / "index";
  std::size_t text_bytes = 0;
  const std::vector<ScopeDocument> documents = penwick::bench::make_chapter_library(library, files, text_bytes);
  std::printf("library: %d files, %.1f million characters, %.1f MB of text\n", files,
              static_cast<double>(text_bytes) / 3 / 1e6, static_cast<double>(text_bytes) / 1e6);

  const double first = penwick::bench::best_seconds(1, [&] { search_total(index, documents, "李明远"); });
  std::printf("first search (builds the index): %.2f s\n", first);

  const bool compare = have_ripgrep();
  if (!compare) std::printf("rg is missing: no comparison\n");
  for (const std::string query : {"李明远", "山路", "雪"}) {
    std::size_t total = 0;
    const double warm = penwick::bench::best_seconds(5, [&] { total = search_total(index, documents, query); });
    std::printf("warm search %-9s %8zu hits  %7.1f ms", query.c_str(), total, warm * 1e3);
    if (compare) {
      const double rg = penwick::bench::best_seconds(5, [&] { ripgrep(library, query); });
      std::printf("   rg -F -c %7.1f ms   ratio %.2f", rg * 1e3, warm / rg);
    }
    std::printf("\n");
  }

  const std::uintmax_t index_bytes = size_if_present(index / "index.sqlite") + size_if_present(index / "index.sqlite-wal");
  std::printf("index: %.1f MB, %.2f times the text\n", static_cast<double>(index_bytes) / 1e6,
              static_cast<double>(index_bytes) / static_cast<double>(text_bytes));
  fs::remove_all(base);
  return 0;
}
