// What a mounted folder's manifest at its size bound costs the writer's
// commands, one `penwick-call` process each as a script runs them: the start
// (`workspace`), a library search of the writer's own library and that
// folder's `materials`. Each shape of manifest is a hostile one (numbers,
// empty ideas, tiny containers, tags or order of entries that do not exist)
// or a real library's (10,000 manuscripts in 100 folders, each tagged twice
// and ordered). Beside each figure: the same command with the manifest set
// aside (run after run in turn), and Python's `json.load` of the same file as
// a yardstick of a reader. Prints medians and peak memory, and the load.
//
// hostile_manifest_bench [runs]   (default 7)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "processes.hpp"

namespace fs = std::filesystem;
using penwick::bench::Measured;
using penwick::bench::run_measured;

namespace {

// The largest manifest that is still read (most_readable_manifest_bytes).
constexpr std::size_t manifest_bound = 16 << 20;

// `head`, then `item(i)` joined by commas for as long as the whole stays
// within the bound, then `tail`.
std::string filled(const std::string& head, const std::function<std::string(std::size_t)>& item,
                   const std::string& tail) {
  std::string text = head;
  for (std::size_t i = 0;; ++i) {
    const std::string next = (i == 0 ? "" : ",") + item(i);
    if (text.size() + next.size() + tail.size() > manifest_bound) break;
    text += next;
  }
  return text + tail;
}

// A key the program does not know, holding an array of `item`.
std::string unknown_key_of(const std::string& item) {
  return filled(R"({"version":1,"x":[)", [&](auto) { return item; }, "]}");
}

struct Shape {
  const char* name;
  std::function<std::string(const fs::path& shared)> manifest;  // may fill the folder too
};

// 100 folders of 100 manuscripts, each tagged twice and ordered.
std::string real_library(const fs::path& shared) {
  std::string order = R"("":[)";
  std::string folders;
  std::string tags;
  for (int book = 0; book < 100; ++book) {
    const std::string folder = "第" + std::to_string(book) + "卷";
    fs::create_directories(shared / folder);
    order += (book == 0 ? "\"" : ",\"") + folder + "\"";
    folders += ",\"" + folder + "\":[";
    for (int chapter = 0; chapter < 100; ++chapter) {
      const std::string name = "第" + std::to_string(chapter) + "章.md";
      penwick::bench::write_and_sync(shared / folder / name, "# 第" + std::to_string(chapter) + "章\n正文\n");
      folders += (chapter == 0 ? "\"" : ",\"") + name + "\"";
      tags += std::string(tags.empty() ? "" : ",") + "\"" + folder + "/" + name + "\":[\"人物・主角" +
              std::to_string(chapter % 7) + "\",\"伏笔・线索" + std::to_string(chapter % 13) + "\"]";
    }
    folders += "]";
  }
  return R"({"version":1,"order":{)" + order + "]" + folders + R"(},"tags":{)" + tags + "}}";
}

const std::vector<Shape> shapes = {
    {"numbers [0,0,…]", [](const fs::path&) { return unknown_key_of("0"); }},
    {"empty ideas",
     [](const fs::path&) { return filled(R"({"version":1,"notes":[)", [](auto) { return "\"\""; }, "]}"); }},
    {"[[],[],…]", [](const fs::path&) { return unknown_key_of("[]"); }},
    {"[[0],[0],…]", [](const fs::path&) { return unknown_key_of("[0]"); }},
    {"[{\"\":0},…]", [](const fs::path&) { return unknown_key_of(R"({"":0})"); }},
    {"tags of missing entries",
     [](const fs::path&) {
       return filled(R"({"version":1,"tags":{)",
                     [](std::size_t i) { return "\"d" + std::to_string(i) + ".md\":[\"t\"]"; }, "}}");
     }},
    {"order of missing entries",
     [](const fs::path&) {
       return filled(R"({"version":1,"order":{"":[)", [](std::size_t i) { return "\"d" + std::to_string(i) + ".md\""; },
                     "]}}");
     }},
    {"real: 10,000 tagged and ordered", real_library},
};

struct Figure {
  std::vector<double> seconds;
  double peak_mb = 0;
  void add(const Measured& measured) {
    seconds.push_back(measured.seconds);
    peak_mb = std::max(peak_mb, static_cast<double>(measured.peak_kb) / 1024);
  }
  [[nodiscard]] double median() const { return penwick::bench::median(seconds); }
};

// The command with the manifest in place and without it, run after run in
// turn, so that a busy moment of the machine falls on both alike.
std::pair<Figure, Figure> with_and_without(const std::vector<std::string>& command, const fs::path& manifest,
                                           int runs) {
  const fs::path aside = fs::path(manifest).replace_extension(".aside");
  Figure with;
  Figure without;
  for (int i = 0; i < runs; ++i) {
    with.add(run_measured(command, "/dev/null"));
    fs::rename(manifest, aside);
    without.add(run_measured(command, "/dev/null"));
    fs::rename(aside, manifest);
  }
  return {with, without};
}

// The id of the mounted root: the second root of the start's answer.
std::string mounted_root_id(const std::string& tree) {
  const std::string mark = R"("id":")";
  const std::size_t second = tree.find(mark, tree.find(mark) + 1) + mark.size();
  return tree.substr(second, tree.find('"', second) - second);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const fs::path base = fs::temp_directory_path() / "penwick_hostile_manifest_bench";
  fs::remove_all(base);
  const fs::path shared = base / "Shared";
  fs::create_directories(shared / ".novel");
  const std::vector<std::string> call = {penwick::bench::penwick_call_path().string(), "--app-folder",
                                         (base / "app").string(), "--documents", (base / "docs").string()};
  const auto command = [&](std::vector<std::string> words) {
    std::vector<std::string> whole = call;
    whole.insert(whole.end(), words.begin(), words.end());
    return whole;
  };
  penwick::bench::check_exit(
      penwick::bench::run_program(
          command({"--choose", shared.string(), "pick_folder", R"({"action":"mount","en":false})"}), "/dev/null",
          nullptr),
      "pick_folder");
  penwick::bench::write_and_sync(base / "docs" / "Penwick" / "文稿箱" / "第一章.md", "# 第一章\n正文\n");
  const std::string root = mounted_root_id(run_measured(command({"workspace", "{}"})).output);
  const std::vector<std::pair<const char*, std::vector<std::string>>> commands = {
      {"start", command({"workspace", "{}"})},
      {"library search", command({"find_in_library", R"({"at":{"root":"managed","rel":""},"query":"正文"})"})},
      {"its materials", command({"materials", R"({"root":")" + root + R"("})"})},
  };
  // The yardstick is left out where the machine has no Python.
  const bool has_python = std::system("python3 -c '' >/dev/null 2>&1") == 0;
  const fs::path manifest = shared / ".novel" / "manifest.json";
  std::printf("%d runs each; medians, peak memory; beside each: the same command with the manifest set aside\n", runs);
  for (const Shape& shape : shapes) {
    const std::string text = shape.manifest(shared);
    penwick::bench::write_and_sync(manifest, text);
    penwick::bench::print_load_average();
    std::printf("%-32s %.2f MB", shape.name, static_cast<double>(text.size()) / (1 << 20));
    if (has_python) {
      Figure python;
      for (int i = 0; i < runs; ++i) {
        python.add(run_measured({"python3", "-c", "import json,sys; json.load(open(sys.argv[1]))", manifest.string()}));
      }
      std::printf("; python3 json.load %.3f s, %.0f MB", python.median(), python.peak_mb);
    }
    std::printf("\n");
    for (const auto& [name, words] : commands) {
      const auto [with, without] = with_and_without(words, manifest, runs);
      const double added_mb = with.peak_mb - without.peak_mb;
      std::printf("  %-15s %.3f s, %4.0f MB  (set aside: %.3f s, %3.0f MB; added %.3f s, %.0f MB", name,
                  with.median(), with.peak_mb, without.median(), without.peak_mb, with.median() - without.median(),
                  added_mb);
      std::printf(" = %.1fx the manifest)\n", added_mb * (1 << 20) / static_cast<double>(text.size()));
    }
  }
  fs::remove_all(base);
  return 0;
}
