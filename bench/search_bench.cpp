// The first search and the searches after edits, as a writer's script runs
// them (`penwick-call find_in_library`, process against process), over a
// generated library of novel text: 2,000 chapters of about 4,000
// characters and a manuscript of 2,000,000.
// - The first search, which builds the index, beside SQLite's own FTS5
//   trigram build of the same files in one transaction (a process too):
//   time, peak memory and bytes written of each, and the index's size. While
//   it runs, this process stores statistics every 0.1 s into the same index
//   as the window does, and a second search starts once the index is being
//   written: every store and the second search must succeed.
// - The manuscript searched after each of four edits (a line appended, a
//   line inserted in the middle, a character replaced near the start, 2,000
//   characters of new text pasted in the middle), each edit made anew in
//   each of several rounds, beside `rg -F -c` over the file; and the search
//   after the paste beside the search after the appended line.
//
// search_bench [chapters [rounds]]   (default 2,000 chapters, 5 rounds)
// search_bench fts5 LIBRARY DATABASE (internal) the peer's build
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "chapter_library.hpp"
#include "database/database.hpp"
#include "files/files.hpp"
#include "processes.hpp"
#include "search/grouped_writes.hpp"
#include "search/index.hpp"

namespace fs = std::filesystem;
using penwick::bench::Measured;
using penwick::bench::run_measured;
using penwick::bench::timed_run;

namespace {

void must(const std::expected<void, std::string>& done) {
  if (!done) {
    std::fprintf(stderr, "FTS5 build failed: %s\n", done.error().c_str());
    std::exit(1);
  }
}

// The peer, in a process of its own: every file of the library read and put
// into a fresh FTS5 trigram table, one row each, in one transaction.
int fts5_build(const fs::path& library, const fs::path& database) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(library)) {
    if (entry.is_regular_file() && entry.path().extension() == ".md") files.push_back(entry.path());
  }
  std::ranges::sort(files);
  auto connection = penwick::database::Connection::open(database);
  if (!connection) must(std::unexpected(connection.error()));
  must(connection->execute("CREATE VIRTUAL TABLE peer USING fts5(body,tokenize='trigram case_sensitive 1');BEGIN"));
  auto insert = connection->prepare("INSERT INTO peer(body) VALUES(?)");
  if (!insert) must(std::unexpected(insert.error()));
  for (const fs::path& file : files) {
    auto text = penwick::files::read_text_file(file);
    if (!text) must(std::unexpected(text.error()));
    must(insert->bind_text(1, *text));
    if (!insert->step()) must(std::unexpected(std::string("insert failed")));
    must(insert->reset());
  }
  must(connection->execute("COMMIT"));
  return 0;
}

double megabytes(std::uintmax_t bytes) { return static_cast<double>(bytes) / 1e6; }

std::uintmax_t size_if_present(const fs::path& path) { return fs::exists(path) ? fs::file_size(path) : 0; }

struct Library {
  fs::path base;
  fs::path folder;  // the library root
  fs::path index;   // its index folder
  fs::path call;    // penwick-call
  std::size_t text_bytes = 0;

  [[nodiscard]] std::vector<std::string> search(const std::string& rel, const std::string& query) const {
    return {call.string(),
            "--app-folder",
            (base / "app").string(),
            "--documents",
            (base / "docs").string(),
            "find_in_library",
            R"({"at":{"root":"managed","rel":")" + rel + R"("},"query":")" + query + "\"}"};
  }
};

// What the window's statistics stores met while the first search ran.
struct Stores {
  int count = 0;
  int failures = 0;
  double longest = 0;
};

void first_search(const Library& library, const std::string& query) {
  std::atomic<bool> searching{true};
  Measured ours;
  std::thread first([&] {
    ours = run_measured(library.search("", query), (library.base / "first.json").string());
    searching = false;
  });
  Stores stores;
  std::optional<double> second;
  std::thread second_search;
  while (searching) {
    const auto start = std::chrono::steady_clock::now();
    const penwick::model::Metrics metrics{static_cast<std::size_t>(stores.count), 1, 1, {}};
    const auto stored = penwick::search::store_analysis(library.index, "统计.md", "r", metrics);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++stores.count;
    stores.longest = std::max(stores.longest, waited);
    if (!stored) {
      ++stores.failures;
      std::printf("a statistics store failed after %.2f s: %s\n", waited, stored.error().c_str());
    }
    if (!second_search.joinable() && fs::exists(library.index / penwick::search::writer_lock_name)) {
      second_search = std::thread([&] { second = timed_run(library.search("", query), (library.base / "second.json").string()); });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  first.join();
  if (second_search.joinable()) second_search.join();
  const bool agree = penwick::bench::read_all(library.base / "first.json") ==
                     penwick::bench::read_all(library.base / "second.json");

  const fs::path peer_folder = library.base / "fts5";
  fs::create_directories(peer_folder);
  const Measured peer = run_measured({penwick::bench::self_path(), "fts5", library.folder.string(),
                                      (peer_folder / "peer.sqlite").string()});
  const std::uintmax_t index_bytes =
      size_if_present(library.index / "index.sqlite") + size_if_present(library.index / "index.sqlite-wal");
  penwick::bench::print_load_average();
  std::printf("first search (builds the index): %.2f s, peak %ld MB, wrote %.0f MB   "
              "FTS5 trigram build: %.2f s, peak %ld MB, wrote %.0f MB   time ratio %.2f\n",
              ours.seconds, ours.peak_kb >> 10, megabytes(ours.written_bytes), peer.seconds, peer.peak_kb >> 10,
              megabytes(peer.written_bytes), ours.seconds / peer.seconds);
  std::printf("index %.0f MB (%.1f times the text); the first search wrote %.2f times the index\n",
              megabytes(index_bytes), static_cast<double>(index_bytes) / static_cast<double>(library.text_bytes),
              static_cast<double>(ours.written_bytes) / static_cast<double>(index_bytes));
  std::printf("meanwhile: %d statistics stores, %d failed, the longest waited %.2f s; a second search %s\n",
              stores.count, stores.failures, stores.longest,
              !second ? "never started" : agree ? "answered alike" : "answered otherwise");
  if (second) std::printf("  in %.2f s\n", *second);
}

void edited_manuscript(const Library& library, const std::string& query, int rounds) {
  const fs::path path = library.folder / penwick::bench::manuscript_rel;
  std::string text = penwick::bench::read_all(path);
  penwick::bench::NovelText novel(12);
  const std::string line = novel.paragraph(15);
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"a line appended", [&] { text += line; }},
      {"a line inserted in the middle", [&] { text.insert(text.find('\n', text.size() / 2) + 1, line); }},
      {"a character replaced near the start",
       [&] {
         const std::size_t at = text.find("。", 300);
         text.replace(at, 3, text.compare(at, 3, "。") == 0 ? "！" : "。");
       }},
      {"2,000 new characters pasted in the middle",
       [&] {
         std::string pasted;
         while (penwick::bench::NovelText::character_count(pasted) < 2000) pasted += novel.paragraph(200) + "\n";
         text.insert(text.find('\n', text.size() / 3) + 1, pasted);
       }},
  };
  const std::string output = (library.base / "edited.json").string();
  const std::vector<std::string> peer{"rg", "-F", "-c", query, path.string()};
  std::vector<double> medians;
  for (const auto& [name, edit] : edits) {
    std::vector<double> ours, written, rg;
    for (int round = 0; round < rounds; ++round) {
      edit();
      penwick::bench::write_and_sync(path, text);
      const Measured searched = run_measured(library.search(std::string(penwick::bench::manuscript_rel), query), output);
      ours.push_back(searched.seconds);
      written.push_back(megabytes(searched.written_bytes));
      rg.push_back(timed_run(peer, output));
    }
    medians.push_back(penwick::bench::median(ours));
    penwick::bench::print_load_average();
    std::printf("search of the manuscript after %-42s %7.1f ms, wrote %5.1f MB   rg -F -c %7.1f ms   (medians of %d)\n",
                name, medians.back() * 1e3, penwick::bench::median(written), penwick::bench::median(rg) * 1e3, rounds);
  }
  std::printf("after the paste / after the appended line: %.2f\n", medians.back() / medians.front());
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 4 && std::strcmp(argv[1], "fts5") == 0) return fts5_build(argv[2], argv[3]);
  const int chapters = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (std::system("rg --version >/dev/null 2>&1") != 0) {
    std::printf("rg is missing: nothing to compare with\n");
    return 0;
  }
  Library library;
  library.base = fs::temp_directory_path() / "penwick_search_bench";
  fs::remove_all(library.base);
  library.folder = library.base / "docs" / "Penwick" / "文稿箱";
  library.index = library.base / "docs" / "Penwick" / ".penwick";
  library.call = penwick::bench::penwick_call_path();
  penwick::bench::make_novel_library(library.folder, chapters, 4000, 2'000'000, library.text_bytes);
  std::printf("library: %d chapters and a manuscript of 2,000,000 characters, %.1f MB of text\n", chapters,
              megabytes(library.text_bytes));
  const std::string query = penwick::bench::library_queries(library.folder).rare_word;
  // The workspace file and the index folder exist before the first search,
  // as after the window's first start.
  timed_run({library.call.string(), "--app-folder", (library.base / "app").string(), "--documents",
             (library.base / "docs").string(), "workspace"},
            (library.base / "workspace.json").string());
  first_search(library, query);
  edited_manuscript(library, query, rounds);
  fs::remove_all(library.base);
  return 0;
}
