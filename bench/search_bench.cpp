// The library search over a generated library of Chinese chapter files: the
// first search (which builds the index) beside SQLite's own FTS5 trigram
// build of the same files in one transaction, then warm searches for a
// three-character name, a two-character word and a single character, each
// beside `rg -F -c` over the same folder in the same run; the index's size
// beside the text's; then one 6 MB manuscript, its first search beside the
// FTS5 build of its text, searched again after each of four edits (a line
// appended, a line inserted in the middle, a character replaced near the
// start, a paragraph of 2,000 characters inserted), beside rg over the file,
// and the search after the paragraph beside the one after the appended line.
//
// search_bench [files [threads]]   (default 2,000 files of about 3,000
//     characters, 10000 for the 30-million-character library; threads as
//     the search chooses for the scope, 1 for the search on one thread)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "chapter_library.hpp"
#include "database/database.hpp"
#include "files/files.hpp"
#include "search/search.hpp"

namespace fs = std::filesystem;
using penwick::search::ScopeDocument;

namespace {

std::size_t threads = 0;  // 0: as the search chooses

std::size_t search_total(const fs::path& index, const std::vector<ScopeDocument>& documents, const std::string& query) {
  auto result = penwick::search::search_library(
      index, documents, query, 0, threads > 0 ? threads : penwick::search::default_search_threads(documents.size()));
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

void must(const std::expected<void, std::string>& done) {
  if (!done) {
    std::fprintf(stderr, "FTS5 build failed: %s\n", done.error().c_str());
    std::exit(1);
  }
}

// The peer of the first search: the files read and put into a fresh FTS5
// trigram table, one row each, in one transaction.
double fts5_trigram_build(const fs::path& folder, const std::vector<ScopeDocument>& documents) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  return penwick::bench::best_seconds(1, [&] {
    auto connection = penwick::database::Connection::open(folder / "fts5.sqlite");
    if (!connection) must(std::unexpected(connection.error()));
    must(connection->execute("CREATE VIRTUAL TABLE peer USING fts5(body,tokenize='trigram case_sensitive 1');"
                             "BEGIN"));
    auto insert = connection->prepare("INSERT INTO peer(body) VALUES(?)");
    if (!insert) must(std::unexpected(insert.error()));
    for (const ScopeDocument& document : documents) {
      auto text = penwick::files::read_text_file(document.path);
      if (!text) must(std::unexpected(text.error()));
      must(insert->bind_text(1, *text));
      if (!insert->step()) must(std::unexpected(std::string("insert failed")));
      must(insert->reset());
    }
    must(connection->execute("COMMIT"));
  });
}

// A manuscript of `chapters` generated chapters in one file.
std::string manuscript(int chapters) {
  unsigned seed = 11;
  std::string text;
  for (int i = 1; i <= chapters; ++i) text += penwick::bench::chapter_text(i, seed);
  return text;
}

void edited_manuscript(const fs::path& base, bool compare) {
  const fs::path folder = base / "manuscript";
  const fs::path index = base / "manuscript-index";
  fs::create_directories(folder);
  const fs::path path = folder / "长篇.md";
  std::string text = manuscript(700);
  penwick::bench::write_and_sync(path, text);
  const std::vector<ScopeDocument> documents{{{"managed", "长篇.md"}, path}};
  std::printf("manuscript: %.1f MB\n", static_cast<double>(text.size()) / 1e6);
  const double first = penwick::bench::best_seconds(1, [&] { search_total(index, documents, "山路"); });
  const double peer = fts5_trigram_build(base / "manuscript-fts5", documents);
  std::printf("first search of the manuscript: %.2f s   FTS5 trigram build %.2f s   ratio %.2f\n", first, peer,
              first / peer);
  const std::string line = "雪夜里，李明远独自走上山路。\n";
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"a line appended", [&] { text += line; }},
      {"a line inserted in the middle", [&] { text.insert(text.find('\n', text.size() / 2) + 1, line); }},
      {"a character replaced near the start", [&] { text.replace(text.find("山"), 3, "水"); }},
      {"a paragraph inserted in the middle",
       [&] {
         const std::size_t from = text.find('\n', text.size() / 5) + 1;
         const std::string paragraph = text.substr(from, text.find('\n', from + 6000) - from) + "\n";
         text.insert(text.find('\n', text.size() / 3) + 1, paragraph);
       }},
  };
  std::vector<double> nexts;
  for (const auto& [name, edit] : edits) {
    edit();
    penwick::bench::write_and_sync(path, text);
    std::size_t total = 0;
    const double next = penwick::bench::best_seconds(1, [&] { total = search_total(index, documents, "山路"); });
    nexts.push_back(next);
    std::printf("next search after %-35s %8zu hits  %7.1f ms", name, total, next * 1e3);
    if (compare) {
      const double rg = penwick::bench::best_seconds(5, [&] { ripgrep(path, "山路"); });
      std::printf("   rg -F -c %7.1f ms", rg * 1e3);
    }
    std::printf("\n");
  }
  std::printf("search after the paragraph / after the appended line: %.2f\n", nexts.back() / nexts.front());
}

std::uintmax_t size_if_present(const fs::path& path) { return fs::exists(path) ? fs::file_size(path) : 0; }

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  penwick::bench::print_load_average();
  const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
  threads = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 0;
  const fs::path base = fs::temp_directory_path() / "penwick_search_bench";
  fs::remove_all(base);
  const fs::path library = base / "library";
  const fs::path index = base / "index";
  std::size_t text_bytes = 0;
  const std::vector<ScopeDocument> documents = penwick::bench::make_chapter_library(library, files, text_bytes);
  std::printf("library: %d files, %.1f million characters, %.1f MB of text\n", files,
              static_cast<double>(text_bytes) / 3 / 1e6, static_cast<double>(text_bytes) / 1e6);

  const double first = penwick::bench::best_seconds(1, [&] { search_total(index, documents, "李明远"); });
  const double peer = fts5_trigram_build(base / "fts5", documents);
  std::printf("first search (builds the index): %.2f s, %.2f million characters a second   "
              "FTS5 trigram build %.2f s   ratio %.2f\n",
              first, static_cast<double>(text_bytes) / 3 / 1e6 / first, peer, first / peer);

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
  edited_manuscript(base, compare);
  fs::remove_all(base);
  return 0;
}
