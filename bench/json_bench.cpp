// Parsing a manifest-like JSON text of about 3 MB into the value tree, and
// reading it into a record, against memcpy of the same bytes (the floor).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "json/json.hpp"
#include "json/record.hpp"

namespace {

using namespace penwick::json;

// A span `from`–`to` carrying one number, stored per style name in `Stored::styles`.
struct Band {
  std::size_t from = 0;
  std::size_t to = 0;
  double value = 0;
};

struct Stored {
  std::string revision;
  std::map<std::string, std::vector<Band>> styles;
  bool title_line = false;
};

struct ManifestLike {
  std::uint8_t version = 1;
  std::map<std::string, std::vector<std::string>> order;
  std::map<std::string, std::string> trash;
  std::map<std::string, Stored> typography;
  std::vector<std::string> notes;
  std::map<std::string, std::vector<std::string>> tags;
};

// Each `description` overload is chosen by its `std::type_identity` tag and returns a static
// `Record` that names the JSON key and value kind of each member.
const Record<Band>& description(std::type_identity<Band>) {
  static constexpr Field<Band> fields[] = {
      field<&Band::from, Usize>("from"), field<&Band::to, Usize>("to"), field<&Band::value, F64>("value")};
  static constexpr Record<Band> record{.name = "Band", .fields = fields};
  return record;
}

const Record<Stored>& description(std::type_identity<Stored>) {
  static constexpr Field<Stored> fields[] = {
      field<&Stored::revision, String>("revision"),
      field<&Stored::styles, MapOf<ListOf<RecordOf<Band>>>>("styles"),
      field<&Stored::title_line, Bool>("titleLine", Presence::defaulted, Omit::when_empty)};
  static constexpr Record<Stored> record{.name = "Stored", .fields = fields};
  return record;
}

const Record<ManifestLike>& description(std::type_identity<ManifestLike>) {
  // Every top-level key is `Presence::defaulted`, so an object that lacks any of them still reads.
  static constexpr Field<ManifestLike> fields[] = {
      field<&ManifestLike::version, U8>("version", Presence::defaulted),
      field<&ManifestLike::order, MapOf<ListOf<String>>>("order", Presence::defaulted),
      field<&ManifestLike::trash, MapOf<String>>("trash", Presence::defaulted),
      field<&ManifestLike::typography, MapOf<RecordOf<Stored>>>("typography", Presence::defaulted),
      field<&ManifestLike::notes, ListOf<String>>("notes", Presence::defaulted),
      field<&ManifestLike::tags, MapOf<ListOf<String>>>("tags", Presence::defaulted)};
  // The record's name is "Manifest", and `Forms::object_only` is given for its forms.
  static constexpr Record<ManifestLike> record{.name = "Manifest", .fields = fields, .forms = Forms::object_only};
  return record;
}

std::string chapter_rel(int volume, int chapter) {
  // For example, volume 2, chapter 5 gives "第2卷/第5章 风起.md".
  return "第" + std::to_string(volume) + "卷/第" + std::to_string(chapter) + "章 风起.md";
}

// About 3 MB: folder orders, tags, per-document typesetting and ideas.
std::string manifest_text(std::size_t target_bytes) {
  ManifestLike manifest;
  const std::string revision(64, 'a');
  // The loop ends only through the return below. The text grows by 60 chapters per volume and is
  // measured every tenth volume, so the result overshoots the target by up to 600 chapters.
  for (int volume = 1; ; ++volume) {
    auto& names = manifest.order["第" + std::to_string(volume) + "卷"];
    for (int chapter = 1; chapter <= 60; ++chapter) {
      const std::string rel = chapter_rel(volume, chapter);
      // The order list holds only the name after the volume folder, while tags and typography are
      // keyed by the full relative path.
      names.push_back(rel.substr(rel.find('/') + 1));
      // `chapter % 7` yields seven distinct third tags shared across chapters.
      manifest.tags[rel] = {"初稿", "待修改", "tag-" + std::to_string(chapter % 7)};
      Stored& stored = manifest.typography[rel];
      stored.revision = revision;
      stored.styles["size"] = {{0, 120, 22.0}, {121, 5000, 19.5}};
      stored.styles["align"] = {{0, 120, 1.0}};
      stored.title_line = chapter % 2 == 0;
    }
    // Each note holds escaped quotes and a newline, so both parsing and writing handle escapes.
    manifest.notes.push_back("第" + std::to_string(volume) + "卷的想法：主角在雨夜里遇见了\"旧友\"，\n故事由此转折。");
    if (volume % 10 != 0) continue;
    auto text = write_text<RecordOf<ManifestLike>>(manifest, Style::pretty);
    if (text->size() >= target_bytes) return *text;
  }
}

}  // namespace

int main() {
  const std::string text = manifest_text(3'000'000);
  std::vector<char> copy(text.size());
  // A `volatile` sink keeps the copy and the write from being optimized away as unused.
  volatile char sink = 0;

  const double memcpy_seconds = penwick::bench::best_seconds(50, [&] {
    std::memcpy(copy.data(), text.data(), text.size());
    sink = sink + copy[copy.size() / 2];
  });
  std::size_t members = 0;
  const double parse_seconds = penwick::bench::best_seconds(10, [&] {
    const auto parsed = parse_json(text);
    // The parse counts only the top-level members.
    members = parsed->members().size();
  });
  std::size_t documents = 0;
  const double read_seconds = penwick::bench::best_seconds(10, [&] {
    const auto manifest = read_text<RecordOf<ManifestLike>>(text);
    documents = manifest->typography.size();
  });
  // Read once outside the timing, so the write figure contains no parsing.
  const auto manifest = read_text<RecordOf<ManifestLike>>(text);
  const double write_seconds = penwick::bench::best_seconds(10, [&] {
    const auto written = write_text<RecordOf<ManifestLike>>(*manifest, Style::pretty);
    sink = sink + (*written)[0];
  });

  std::printf("manifest-like JSON: %zu bytes, %zu top-level keys, %zu documents\n", text.size(), members, documents);
  std::printf("memcpy:                 %8.3f ms\n", memcpy_seconds * 1e3);
  std::printf("parse into value tree:  %8.3f ms  (%.1fx memcpy, %.0f MB/s)\n", parse_seconds * 1e3,
              parse_seconds / memcpy_seconds, text.size() / parse_seconds / 1e6);
  std::printf("parse + read record:    %8.3f ms  (%.1fx memcpy)\n", read_seconds * 1e3, read_seconds / memcpy_seconds);
  std::printf("write record (pretty):  %8.3f ms  (%.1fx memcpy)\n", write_seconds * 1e3,
              write_seconds / memcpy_seconds);
  return 0;
}
