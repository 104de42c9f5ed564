// The Word preview and the Word document writer on generated Chinese
// manuscripts with headings, emphasis and style bands:
// - `prepare_word` on 1, 4 and 16 MB, each in a process of its own for its
//   peak memory, beside reading and hashing the same file (the floor of any
//   preparation);
// - `word_pages` batches of 16 pages over the 16 MB preview;
// - the time from a release to the cancelled answer of a running preparation;
// - pathological lines (runs of "*", "_", "`" and "\" without a line end)
//   beside a plain line of the same length;
// - the Word export of a manuscript of 1,000,000 characters with 500
//   headings and style bands as the writer runs it (`penwick-call
//   export_text`, the save dialog answered) beside `pandoc -f markdown -t
//   docx` of the same text, both as processes.
//
// word_bench                          everything
// word_bench prepare BASE             (internal) preparations of BASE's manuscript
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "command_harness.hpp"
#include "processes.hpp"
#include "platform/file_system.hpp"
#include "text/revision.hpp"
#include "word_layout/layout.hpp"

namespace fs = std::filesystem;
using penwick::bench::best_seconds;
using penwick::bench::CommandHarness;
using penwick::bench::Measured;
using penwick::bench::run_measured;
using penwick::bench::self_path;
using penwick::ipc::Reply;

namespace {

constexpr std::string_view manuscript_rel = "novel.md";

const std::string sentences[] = {
    "他抬头望着远处的山，心里想着明天的路。", "风从山谷里吹来，带着雪后的寒意。",
    "李明远推开门，院子里空无一人。",         "她把信折好，放进了贴身的口袋里。",
    "夜色渐深，城外传来几声犬吠。",           "山路难行，马车走得很慢。",
};

// A manuscript of about `characters` characters (all in the BMP, so
// characters are positions) and the bands over it: every chapter heading
// sized and centred, every chapter's first paragraph indented two ems.
struct Manuscript {
  std::string text;
  std::string styles_json;
  std::size_t characters = 0;
};

std::string band_json(std::size_t from, std::size_t to, double value) {
  return R"({"from":)" + std::to_string(from) + R"(,"to":)" + std::to_string(to) + R"(,"value":)" +
         std::to_string(value) + "}";
}

Manuscript make_manuscript(std::size_t characters, int paragraphs_per_chapter) {
  Manuscript m;
  std::string sizes, indents, aligns;
  const auto add = [](std::string& list, const std::string& band) { list += (list.empty() ? "" : ",") + band; };
  std::size_t position = 0;
  const auto append = [&](const std::string& piece, std::size_t units) {
    m.text += piece;
    position += units;
  };
  for (int chapter = 1, sentence = 0; position < characters; ++chapter) {
    const std::string number = std::to_string(chapter);
    const std::size_t heading_start = position;
    append("# 第" + number + "章 风起\n", 2 + 1 + number.size() + 4 + 1);
    add(sizes, band_json(heading_start, position, 26));
    add(aligns, band_json(heading_start, position, 1));
    for (int paragraph = 0; paragraph < paragraphs_per_chapter && position < characters; ++paragraph) {
      const std::size_t paragraph_start = position;
      for (int s = 0; s < 3; ++s, ++sentence) {
        const std::string& text = sentences[sentence % std::size(sentences)];
        append(text, text.size() / 3);
      }
      append("**重点**与*强调*。\n", 2 + 2 + 2 + 1 + 1 + 2 + 1 + 1 + 1);
      if (paragraph == 0) add(indents, band_json(paragraph_start, position, 2));
    }
  }
  m.characters = position;
  m.styles_json = R"({"size":[)" + sizes + R"(],"indent":[)" + indents + R"(],"align":[)" + aligns + "]}";
  return m;
}

// The manuscript stored with its bands in a library below `base`.
void store_manuscript(const fs::path& base, const Manuscript& m) {
  fs::remove_all(base);
  CommandHarness harness(base);
  harness.call("workspace", "{}");
  const fs::path library = base / "docs" / "Penwick" / "文稿箱";
  penwick::bench::write_and_sync(library / manuscript_rel, m.text);
  harness.call("save_typesetting", R"({"at":)" + penwick::bench::item_json("managed", manuscript_rel) +
                                       R"(,"revision":")" + penwick::text::content_revision(m.text) +
                                       R"(","token":null,"styles":)" + m.styles_json + "}");
}

// A manuscript of `bytes` bytes stored with its bands in a library below
// `base`; answers its characters.
std::size_t store_library(const fs::path& base, std::size_t bytes) {
  const Manuscript m = make_manuscript(bytes / 3, 30);
  store_manuscript(base, m);
  return m.characters;
}

std::string prepare_payload(const std::string& revision, std::string_view token) {
  return R"({"at":)" + penwick::bench::item_json("managed", manuscript_rel) + R"(,"revision":")" + revision +
         R"(","style":{"indent":2},"token":")" + std::string(token) + R"("})";
}

fs::path manuscript_path(const fs::path& base) { return base / "docs" / "Penwick" / "文稿箱" / manuscript_rel; }

std::string manuscript_revision(const fs::path& base) {
  return penwick::text::content_revision(*penwick::platform::read_file(manuscript_path(base)));
}

// In a process of its own: the best of five preparations, then the floor.
int prepare_child(const fs::path& base) {
  CommandHarness harness(base);
  const std::string revision = manuscript_revision(base);
  const double prepare = best_seconds(5, [&] { harness.call("prepare_word", prepare_payload(revision, "t")); });
  const double floor = best_seconds(5, [&] { (void)manuscript_revision(base); });
  std::printf("%f %f\n", prepare, floor);
  return 0;
}

void bench_prepare(const fs::path& base) {
  std::printf("prepare_word (style indent 2, bands on every chapter):\n");
  for (const std::size_t megabytes : {1, 4, 16}) {
    const fs::path library = base / ("prepare-" + std::to_string(megabytes));
    const std::size_t characters = store_library(library, megabytes << 20);
    const Measured child = run_measured({self_path(), "prepare", library.string()});
    std::istringstream figures(child.output);
    double prepare = 0, floor = 0;
    figures >> prepare >> floor;
    std::printf("  %2zu MB, %8zu characters: %7.1f ms (%5.1f ms per million characters), read+hash %5.1f ms;"
                " process peak %4ld MB\n",
                megabytes, characters, prepare * 1e3, prepare * 1e3 / (characters / 1e6), floor * 1e3,
                child.peak_kb >> 10);
  }
}

void bench_pages_and_cancel(const fs::path& base) {
  const fs::path library = base / "prepare-16";
  CommandHarness harness(library);
  const std::string revision = manuscript_revision(library);
  Reply prepared;
  const double whole = best_seconds(2, [&] { prepared = harness.call("prepare_word", prepare_payload(revision, "t")); });
  const std::size_t starts = prepared.body.find(R"("starts":[)");
  const std::size_t pages = static_cast<std::size_t>(std::count(prepared.body.begin() + starts, prepared.body.end(), ',')) + 1;

  // Each batch the best of three calls, as the preview asks again when it scrolls back.
  std::vector<double> batches;
  for (std::size_t first = 0; first < pages; first += 16 * 7) {
    batches.push_back(best_seconds(3, [&] {
      harness.call("word_pages", R"({"token":"t","first":)" + std::to_string(first) + R"(,"count":16})");
    }));
  }
  std::ranges::sort(batches);
  std::printf("word_pages, batches of 16 of %zu pages (%zu batches): median %.2f ms, 90th percentile %.2f ms,"
              " worst %.2f ms\n",
              pages, batches.size(), batches[batches.size() / 2] * 1e3, batches[batches.size() * 9 / 10] * 1e3,
              batches.back() * 1e3);

  // Released at several points of a preparation of `whole` seconds; the
  // layout, which watches the flag, is its last and longest part.
  std::printf("release to the cancelled answer (preparation of %.0f ms):", whole * 1e3);
  for (const double share : {0.4, 0.6, 0.8}) {
    std::vector<double> cancels;
    for (int round = 0; round < 5; ++round) {
      auto slow = harness.answer("prepare_word", prepare_payload(revision, "slow"));
      std::this_thread::sleep_for(std::chrono::duration<double>(whole * share));
      const auto start = std::chrono::steady_clock::now();
      harness.call("release_word", R"({"token":"slow"})");
      const bool cancelled = slow.get().body == "PREVIEW_CANCELLED";
      if (cancelled) cancels.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::ranges::sort(cancels);
    if (cancels.empty()) {
      std::printf("  at %.0f%%: the preparation always finished first;", share * 100);
      continue;
    }
    std::printf("  at %.0f%%: median %.2f ms, worst %.2f ms;", share * 100, cancels[cancels.size() / 2] * 1e3,
                cancels.back() * 1e3);
  }
  std::printf("\n");
}

double layout_seconds(const std::string& text) {
  const std::atomic<bool> running{false};
  return best_seconds(3, [&] {
    if (!penwick::word_layout::layout_lines(text, {}, {}, false, running)) std::exit(1);
  });
}

void bench_pathological_lines() {
  std::printf("one line without a line end, layout only:\n");
  for (const std::size_t megabytes : {1, 4}) {
    const std::size_t bytes = megabytes << 20;
    std::string marks;
    for (std::size_t i = 0; marks.size() < bytes; ++i) marks += "*_`\\a**b__c```d"[i % 15];
    const std::string plain(bytes, 'a');
    const double pathological = layout_seconds(marks);
    const double reference = layout_seconds(plain);
    std::printf("  %zu MB of \"*_`\\\" runs: %7.1f ms; of plain letters %7.1f ms (ratio %.2f)\n", megabytes,
                pathological * 1e3, reference * 1e3, pathological / reference);
  }
}

void bench_export(const fs::path& base) {
  int chapters = 0;
  const Manuscript m = make_manuscript(1'000'000, 34);
  for (std::size_t at = 0; (at = m.text.find("# 第", at)) != std::string::npos; ++at) ++chapters;
  store_manuscript(base, m);
  const fs::path call = penwick::bench::penwick_call_path();
  const fs::path ours = base / "ours.docx";
  const Measured exported = run_measured({call.string(), "--app-folder", (base / "app").string(), "--documents",
                                          (base / "docs").string(), "--choose", ours.string(), "export_text",
                                          R"({"at":)" + penwick::bench::item_json("managed", manuscript_rel) +
                                              R"(,"format":"doc","en":false})"});
  if (exported.output != "true\n") {
    std::fprintf(stderr, "export_text answered %s\n", exported.output.c_str());
    std::exit(1);
  }
  const Measured pandoc = run_measured({"pandoc", "-f", "markdown", "-t", "docx", "-o", (base / "pandoc.docx").string(),
                                        manuscript_path(base).string()});
  penwick::bench::print_load_average();
  std::printf("Word export, %zu characters, %d headings, bands on every chapter (%ju bytes):\n", m.characters,
              chapters, static_cast<std::uintmax_t>(fs::file_size(ours)));
  std::printf("  penwick-call export_text %.1f ms, peak %ld MB; pandoc -f markdown -t docx %.1f ms, peak %ld MB;"
              " time ratio %.3f\n",
              exported.seconds * 1e3, exported.peak_kb >> 10, pandoc.seconds * 1e3, pandoc.peak_kb >> 10,
              exported.seconds / pandoc.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "prepare") == 0) return prepare_child(argv[2]);
  const fs::path base = fs::temp_directory_path() / "penwick-word-bench";
  bench_prepare(base);
  bench_pages_and_cancel(base);
  bench_pathological_lines();
  bench_export(base / "export");
  fs::remove_all(base);
  return 0;
}
