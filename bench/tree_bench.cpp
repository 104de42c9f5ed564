// The library tree over 10,000 documents in 500 folders, with a cold title
// cache and a warm one, against the floor of one stat plus one read of the
// first 4 KB of every document (what a cold tree cannot do without). Beyond
// the floor, the tree lists the 500 folders and checks that each file it opens
// is a regular one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "library/tree.hpp"
#include "library/workspace.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int top_folders = 25;
constexpr int folders_per_top = 19;  // 25 + 25 * 19 = 500 folders
constexpr int documents_per_folder = 20;

std::string manuscript(int number) {
  std::string text = "# 第" + std::to_string(number) + "章 风起\n\n";
  while (text.size() < 12'000) text += "他抬头望着远处的山，心里想着明天的路。\n";
  return text;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) {
    std::perror("write");
    std::exit(1);
  }
}

// Fills `library` and answers every document's path.
std::vector<fs::path> make_library(const fs::path& library) {
  std::vector<fs::path> documents;
  int number = 0;
  const auto fill = [&](const fs::path& folder) {
    fs::create_directories(folder);
    for (int i = 0; i < documents_per_folder; ++i) {
      documents.push_back(folder / ("第" + std::to_string(i + 1) + "章.md"));
      write_file(documents.back(), manuscript(++number));
    }
  };
  for (int top = 0; top < top_folders; ++top) {
    const fs::path volume = library / ("第" + std::to_string(top + 1) + "卷");
    fill(volume);
    for (int sub = 0; sub < folders_per_top; ++sub) fill(volume / ("部" + std::to_string(sub + 1)));
  }
  return documents;
}

// The floor: what any cold tree must do for each document.
std::size_t stat_and_read_heads(const std::vector<fs::path>& documents) {
  std::size_t bytes = 0;
  char head[4096];
  for (const fs::path& document : documents) {
    struct stat status {};
    if (::stat(document.c_str(), &status) != 0) std::exit(1);
    const int descriptor = ::open(document.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) std::exit(1);
    bytes += static_cast<std::size_t>(::read(descriptor, head, sizeof head));
    ::close(descriptor);
  }
  return bytes;
}

std::size_t build_tree(penwick::library::Workspace& workspace) {
  auto tree = penwick::library::workspace_tree(workspace);
  if (!tree) {
    std::fprintf(stderr, "tree: %s\n", tree.error().c_str());
    std::exit(1);
  }
  return tree->roots.front().nodes.size();
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("penwick-tree-bench-" + std::to_string(::getpid()));
  const fs::path library = folder / "library";
  const std::vector<fs::path> documents = make_library(library);

  penwick::library::Workspace warm{
      .settings = {.managed = library}, .app_folder = folder / "app", .index_folder = folder / ".penwick"};
  std::size_t nodes = build_tree(warm);

  const double floor = penwick::bench::best_seconds(5, [&] { stat_and_read_heads(documents); });
  const double cold = penwick::bench::best_seconds(5, [&] {
    penwick::library::Workspace fresh{
        .settings = {.managed = library}, .app_folder = folder / "app", .index_folder = folder / ".penwick"};
    nodes = build_tree(fresh);
  });
  const double cached = penwick::bench::best_seconds(5, [&] { nodes = build_tree(warm); });

  std::printf("tree of %zu nodes (%zu documents)\n", nodes, documents.size());
  std::printf("floor (stat + 4 KB read per document): %8.2f ms\n", floor * 1e3);
  std::printf("workspace_tree, cold title cache:      %8.2f ms  ratio %.2f\n", cold * 1e3, cold / floor);
  std::printf("workspace_tree, warm title cache:      %8.2f ms  ratio %.2f\n", cached * 1e3, cached / floor);

  fs::remove_all(folder);
  return 0;
}
