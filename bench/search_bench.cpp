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
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "search/search.hpp"

namespace fs = std::filesystem;
using penwick::search::ScopeDocument;

namespace {

constexpr std::size_t characters_per_file = 3000;

// Lines chosen by a fixed pseudo-random walk, so the name and the word are
// spread unevenly like real names, and every run sees the same library.
std::string chapter(int number, unsigned& seed) {
  static const std::string lines[] = {
      "他抬头望着远处的山，心里想着明天的路。", "风从山谷里吹来，带着雪后的寒意。",
      "李明远推开门，院子里空无一人。",         "她把信折好，放进了贴身的口袋里。",
      "夜色渐深，城外传来几声犬吠。",           "山路难行，马车走得很慢。",
      "众人沉默良久，没有人再说一句话。",       "灯下的影子摇摇晃晃，像是有人在走动。",
  };
  std::string text = "# 第" + std::to_string(number) + "章\n\n";
  for (std::size_t count = 0; count < characters_per_file;) {
    seed = seed * 1103515245u + 12345u;
    const std::string& line = lines[(seed >> 16) % std::size(lines)];
    text += line + "\n";
    count += line.size() / 3;
  }
  return text;
}

std::vector<ScopeDocument> make_library(const fs::path& library, int files, std::size_t& bytes) {
  std::vector<ScopeDocument> documents;
  unsigned seed = 7;
  for (int i = 0; i < files; ++i) {
    const std::string rel = "卷" + std::to_string(i / 100 + 1) + "/第" + std::to_string(i + 1) + "章.md";
    const fs::path path = library / rel;
    fs::create_directories(path.parent_path());
    const std::string text = chapter(i + 1, seed);
    std::ofstream(path, std::ios::binary) << text;
    bytes += text.size();
    documents.push_back({{"managed", rel}, path});
  }
  return documents;
}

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
  const std::vector<ScopeDocument> documents = make_library(library, files, text_bytes);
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
