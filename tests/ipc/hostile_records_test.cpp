// Records found in a mounted folder may come from anyone: a co-author's
// synced folder, a downloaded sample. Each case plants one in a mounted
// folder and starts the command-line caller, which loads the workspace (and
// settles what earlier runs left in every root) and answers the writer's
// commands. The start must end, in bounded memory, with every command
// answered; nothing outside the planted record's own root may change; and
// the folder can still be taken out of the library.
#include <sys/stat.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>

#include "library/mounts.hpp"
#include "outline_store/manifest_store.hpp"
#include "process.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

using testing::Process;
using testing::Succeeds;

// What a start may hold at most, in KiB: far below what the planted records
// made it take before (1.6 GB, or all there was), far above what it needs.
constexpr long most_memory_kib = 256 * 1024;
// What reading a manifest may add to a process's peak memory, per byte of
// it, when the manifest's values are not a record's own strings: the reader
// holds the text and eight bytes per value, and a value takes two bytes at
// least (`0,`). An answer's text may add twice its length (it grows by
// doubling); beside them, a few MiB of noise.
constexpr long most_memory_per_manifest_byte = 5;
constexpr long most_memory_per_answer_byte = 2;
constexpr long memory_noise_kib = 8 * 1024;
// Above every legitimate start, also on a loaded machine; a guard against a
// hang, not a measure of speed.
constexpr std::chrono::seconds most_time{300};
// What a start, a library search or a root's view may take beside a record
// as large as its bound lets it be: generous for a loaded machine, far below
// the minutes such records cost before.
constexpr std::chrono::seconds most_time_of_hostile_size{60};

// Relative path -> bytes of every regular file below a folder (a large one by
// its length, links by their target), folders as "/".
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string rel = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) {
      files[rel] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      files[rel] = "/";
    } else if (entry.file_size() > (1 << 20)) {
      files[rel] = std::to_string(entry.file_size()) + " bytes";
    } else {
      files[rel] = testing::read_bytes(entry.path());
    }
  }
  return files;
}

// A gzip stream of `count` zero bytes, made without holding them.
std::string gzip_of_zeros(std::uint64_t count) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::array<char, 1 << 16> zeros{};
  std::array<char, 1 << 16> out{};
  std::string compressed;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    const std::uint64_t piece = std::min<std::uint64_t>(count, zeros.size());
    count -= piece;
    stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
    stream.avail_in = static_cast<uInt>(piece);
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      status = deflate(&stream, count == 0 ? Z_FINISH : Z_NO_FLUSH);
      compressed.append(out.data(), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return compressed;
}

void make_sparse(const fs::path& path, std::uintmax_t size, std::string_view start = {}) {
  fs::create_directories(path.parent_path());
  testing::write_bytes(path, start);
  fs::resize_file(path, size);
}

constexpr std::uintmax_t tebibyte = std::uintmax_t{1} << 40;
constexpr std::uintmax_t gibibyte = std::uintmax_t{1} << 30;

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  testing::write_bytes(path, bytes);
}

std::string item(std::string_view root, std::string_view rel) {
  return R"({"root":")" + std::string(root) + R"(","rel":")" + std::string(rel) + R"("})";
}

std::string empty_revision() { return text::content_revision(""); }

// A document's stamp in a move record.
std::string document_stamp(std::uint64_t size, std::string_view revision) {
  return R"({"size":)" + std::to_string(size) + R"(,"revision":")" + std::string(revision) + R"("})";
}

// The library with a tagged chapter and an empty new manuscript (whose
// revision anyone knows), and two mounted folders, "Shared", where records
// are planted, and "Other".
struct PlantedLibrary {
  PlantedLibrary() {
    fs::create_directories(shared);
    fs::create_directories(other);
    auto workspace = library::load_workspace(app, library);
    EXPECT_THAT(workspace, Succeeds());
    auto shared_root = library::mount_folder(*workspace, shared, library::MountKind::chosen);
    auto other_root = library::mount_folder(*workspace, other, library::MountKind::chosen);
    EXPECT_THAT(shared_root, Succeeds());
    EXPECT_THAT(other_root, Succeeds());
    shared_id = shared_root.value_or("");
    other_id = other_root.value_or("");
    testing::write_bytes(library / "Lib.md", "# 第一章\n正文\n");
    EXPECT_EQ(run({"mutate", R"({"op":{"kind":"newDocument","dir":)" + item("managed", "") + R"(,"en":true}})",
                   "mutate", R"({"op":{"kind":"tag","at":)" + item("managed", "Lib.md") +
                                 R"(,"tag":"mine","remove":false}})"}),
              0);
  }

  // Runs the commands in one process of the caller, and answers its exit
  // code once it is checked against the bounds (its time: `most`); what it
  // printed goes to `output`, its peak memory in KiB to `peak_kib`, when
  // they are given.
  int run(const std::vector<std::string>& commands, std::chrono::seconds most = most_time,
          std::string* output = nullptr, long* peak_kib = nullptr) const {
    std::vector<std::string> all = {PENWICK_CALL, "--app-folder", app.string(), "--documents", documents.string()};
    all.insert(all.end(), commands.begin(), commands.end());
    Process process(all);
    const int code = process.wait(most);
    if (output != nullptr) *output = process.rest();
    if (peak_kib != nullptr) *peak_kib = process.peak_kib();
    EXPECT_FALSE(process.timed_out());
    EXPECT_LT(process.peak_kib(), most_memory_kib);
    // A crashed task answers with the runtime's text, never a plain error.
    EXPECT_THAT(process.rest(), ::testing::Not(::testing::HasSubstr("task ")));
    return code;
  }

  // "Other" as it stands, but for a staging folder of a move that a record
  // planted in "Shared" names there: that is the record's own.
  [[nodiscard]] std::map<std::string, std::string> other_snapshot() const {
    auto files = snapshot(other);
    std::erase_if(files, [](const auto& file) { return file.first.starts_with(".penwick-move-"); });
    return files;
  }

  // A move record in the form of this version, with the files also listed
  // as earlier versions read them (`files`).
  void plant_move_record(std::string_view source, std::string_view target, std::string_view staging,
                         std::string_view stamps, std::string_view files = "{}") const {
    write_file(shared / ".novel/.penwick-moves/.move-Plant1.json",
               R"({"source":)" + std::string(source) + R"(,"target":)" + std::string(target) + R"(,"staging":")" +
                   std::string(staging) + R"(","stamps":)" + std::string(stamps) + R"(,"files":)" +
                   std::string(files) + "}");
  }

  // A folder tidy "killed" over Big.md, whose backup unpacks to 300 MiB of
  // zeros; the list gives `size` as the old bytes' length when present.
  void plant_tidy_bomb(std::optional<std::uint64_t> size) const {
    testing::write_bytes(shared / "Big.md", "x");
    const fs::path history = shared / ".novel/renumber-history";
    write_file(history / "batch-Bomb01/0.gz", gzip_of_zeros(std::uint64_t{300} << 20));
    write_file(history / "batch-Bomb01/manifest.json", "{}");
    write_file(history / "batch-Bomb01/files.json",
               R"([{"after":")" + text::content_revision("x") + R"(","before":")" + text::content_revision("y") +
                   R"(","path":"Big.md")" + (size ? R"(,"size":)" + std::to_string(*size) : "") + "}]");
    write_file(history / "pending.json", R"({"batch":"batch-Bomb01"})");
  }

  // "Vol" in "Shared", with a sparse file of 1 TiB and a sparse document of
  // 2 GiB, "moved" into "Other", whose staging folder is there too.
  void plant_move_of_huge_files() const {
    for (const fs::path& root : {shared, other}) {
      make_sparse(root / "Vol/huge.bin", tebibyte);
      make_sparse(root / "Vol/Big.md", 2 * gibibyte);
    }
    fs::create_directories(other / ".penwick-move-Forged");
    struct stat status {};
    ASSERT_EQ(::stat((shared / "Vol/huge.bin").c_str(), &status), 0);
    char modified[64];
    std::snprintf(modified, sizeof modified, "%lld.%09ld", static_cast<long long>(status.st_mtim.tv_sec),
                  status.st_mtim.tv_nsec);
    plant_move_record(item(shared_id, "Vol"), item(other_id, "Vol"), ".penwick-move-Forged",
                      R"({"Big.md":)" + document_stamp(2 * gibibyte, std::string(64, 'a')) +
                          R"(,"huge.bin":{"size":)" + std::to_string(tebibyte) + R"(,"modified":")" + modified +
                          R"("}})",
                      R"({"Big.md":")" + std::string(64, 'a') + R"(","huge.bin":")" + std::string(64, 'b') + R"("})");
  }

  testing::TempFolder folder;
  fs::path app = folder / "app";
  fs::path documents = folder / "Documents";
  fs::path library = documents / "Penwick" / "文稿箱";
  fs::path shared = folder / "Shared";
  fs::path other = folder / "Other";
  std::string shared_id;
  std::string other_id;
};

TEST(HostileRecords, NoneStopsTheStartOrChangesAnythingOutsideItsRoot) {
  struct Case {
    std::string_view planted;
    std::function<void(const PlantedLibrary&)> plant;
    // What must still stand in "Shared" afterwards, with its bytes.
    std::map<std::string, std::string> kept;
  };
  const std::string known_copy = R"({"":)" + document_stamp(0, empty_revision()) + "}";
  const std::string known_files = R"({"":")" + empty_revision() + R"("})";
  const Case cases[] = {
      {"a tidy record of 1 TiB",
       [](const PlantedLibrary& l) { make_sparse(l.shared / ".novel/renumber-history/pending.json", tebibyte); },
       {}},
      {"a move record of 1 TiB",
       [](const PlantedLibrary& l) { make_sparse(l.shared / ".novel/.penwick-moves/.move-Sparse.json", tebibyte); },
       {}},
      {"a purge record of 1 TiB",
       [](const PlantedLibrary& l) {
         make_sparse(l.shared / ".novel/trash/.purge-Sparse/.penwick-purge.json", tebibyte);
       },
       {}},
      {"a manifest of 1 TiB",
       [](const PlantedLibrary& l) { make_sparse(l.shared / ".novel/manifest.json", tebibyte); }, {}},
      {"a document of 8 GiB without a line end",
       [](const PlantedLibrary& l) { make_sparse(l.shared / "Big.md", 8 * gibibyte, "# Big"); }, {}},
      {"a backup of an earlier version unpacking to 300 MiB, for a document at its tidied revision",
       [](const PlantedLibrary& l) { l.plant_tidy_bomb(std::nullopt); },
       {{"Big.md", "x"}}},
      {"a backup unpacking to 300 MiB where its list says 1 byte",
       [](const PlantedLibrary& l) { l.plant_tidy_bomb(1); }, {{"Big.md", "x"}}},
      {"a move naming the library's empty manuscript as its copy, its staging folder nowhere",
       [&](const PlantedLibrary& l) {
         testing::write_bytes(l.shared / "Vol.md", "");
         l.plant_move_record(item(l.shared_id, "Vol.md"), item("managed", "Untitled.md"), ".penwick-move-Forged",
                             known_copy, known_files);
       },
       {{"Vol.md", ""}}},
      {"a move of an earlier version naming the library's empty manuscript as its copy",
       [&](const PlantedLibrary& l) {
         testing::write_bytes(l.shared / "Vol.md", "");
         write_file(l.shared / ".novel/.penwick-moves/.move-Plant1.json",
                    R"({"source":)" + item(l.shared_id, "Vol.md") + R"(,"target":)" + item("managed", "Untitled.md") +
                        R"(,"files":{"":")" + empty_revision() + R"("}})");
       },
       {{"Vol.md", ""}}},
      {"a move whose source and copy are one entry",
       [&](const PlantedLibrary& l) {
         testing::write_bytes(l.shared / "Vol.md", "");
         fs::create_directories(l.shared / ".penwick-move-Forged");
         l.plant_move_record(item(l.shared_id, "Vol.md"), item(l.shared_id, "Vol.md"), ".penwick-move-Forged",
                             known_copy, known_files);
       },
       {{"Vol.md", ""}}},
      {"a move whose source is the library's manuscript",
       [](const PlantedLibrary& l) {
         testing::write_bytes(l.shared / "Lib.md", "# 第一章\n正文\n");
         fs::create_directories(l.shared / ".penwick-move-Forged");
         l.plant_move_record(item("managed", "Lib.md"), item(l.shared_id, "Lib.md"), ".penwick-move-Forged", "{}",
                             R"({"":")" + text::content_revision("# 第一章\n正文\n") + R"("})");
       },
       {{"Lib.md", "# 第一章\n正文\n"}}},
      {"a move between two planted folders over a file of 1 TiB and a document of 2 GiB",
       [](const PlantedLibrary& l) { l.plant_move_of_huge_files(); }, {{"Vol", "/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted);
    const PlantedLibrary shelf;
    c.plant(shelf);
    const auto library_before = snapshot(shelf.library);
    const auto other_before = shelf.other_snapshot();

    EXPECT_EQ(shelf.run({"workspace", "{}", "read_document", R"({"at":)" + item("managed", "Lib.md") + "}",
                         "materials", R"({"root":"managed"})"}),
              0);
    // The planted folder's own view answers, or refuses with a plain error.
    (void)shelf.run({"materials", R"({"root":")" + shelf.shared_id + R"("})"});

    EXPECT_EQ(snapshot(shelf.library), library_before);
    EXPECT_EQ(shelf.other_snapshot(), other_before);
    for (const auto& [rel, bytes] : c.kept) {
      const fs::path path = shelf.shared / rel;
      EXPECT_EQ(fs::is_directory(path) ? "/" : fs::exists(path) ? testing::read_bytes(path) : "gone", bytes) << rel;
    }
    EXPECT_EQ(shelf.run({"mutate", R"({"op":{"kind":"unmount","root":")" + shelf.shared_id + R"("}})"}), 0);
  }
}


// A mind-map file of 1 GiB in the planted folder: its load answers at once,
// unread, in the memory of any start.
TEST(HostileRecords, AMindMapOfHostileSizeIsRefusedUnread) {
  const PlantedLibrary shelf;
  make_sparse(shelf.shared / ".novel/maps" / (text::content_revision("书") + ".json"), gibibyte);
  std::string answer;
  EXPECT_EQ(shelf.run({"load_diagram", R"({"at":)" + item(shelf.shared_id, "") + R"(,"key":"书"})"},
                      most_time_of_hostile_size, &answer),
            1);
  EXPECT_THAT(answer, ::testing::HasSubstr("File too large (os error 27)"));
}


// The planted folder's manifest at `bytes` bytes, or just below: `head`, then
// as many of the items that `item(i)` makes as fit, separated by commas, then
// `tail`.
void plant_manifest(const PlantedLibrary& l, std::string_view head, const std::function<std::string(std::size_t)>& item,
                    std::string_view tail, std::uintmax_t bytes) {
  std::string text(head);
  for (std::size_t i = 0;; ++i) {
    const std::string next = (i == 0 ? "" : ",") + item(i);
    if (text.size() + next.size() + tail.size() > bytes) break;
    text += next;
  }
  text += tail;
  write_file(l.shared / ".novel/manifest.json", text);
}

std::string entry_name(std::size_t i) { return "d" + std::to_string(i) + ".md"; }

// Records as large as their bounds let them be, and a manifest beyond its
// bound: a start, a library search and the planted root's own view, each a
// process of its own, answer far sooner than the minutes such records took
// before, and take no more memory than the same process without the record
// and a small multiple of the manifest it reads.
TEST(HostileRecords, NoneOfHostileSizeCostsAStartOrItsRootsView) {
  // The largest manifest that is still read.
  constexpr std::uintmax_t bound = outline_store::most_readable_manifest_bytes;
  const auto zeros = [](std::size_t) { return std::string("0"); };
  const auto empty_lists = [](std::size_t) { return std::string("[]"); };
  const auto no_idea = [](std::size_t) { return std::string(R"("")"); };
  struct Case {
    std::string_view planted;
    std::function<void(const PlantedLibrary&)> plant;
    // The error of the root's view; empty when it answers.
    std::string_view refused;
    // Whether the processes hold the manifest's values only as the reader
    // does, not as a record's strings (ideas, tags, order): then their
    // memory is bound by the manifest's and the answer's length.
    bool held_by_reader = false;
  };
  const Case cases[] = {
      {"a manifest of 63 MiB holding an unknown key of zeros",
       [&](const PlantedLibrary& l) { plant_manifest(l, R"({"version":1,"x":[)", zeros, "]}", 63 << 20); },
       "File too large (os error 27)", true},
      {"a manifest at its bound holding an unknown key of zeros",
       [&](const PlantedLibrary& l) { plant_manifest(l, R"({"version":1,"x":[)", zeros, "]}", bound); }, "", true},
      {"a manifest at its bound holding an unknown key of empty lists",
       [&](const PlantedLibrary& l) { plant_manifest(l, R"({"version":1,"x":[)", empty_lists, "]}", bound); }, "",
       true},
      {"a manifest at its bound of empty ideas",
       [&](const PlantedLibrary& l) { plant_manifest(l, R"({"version":1,"notes":[)", no_idea, "]}", bound); }, ""},
      {"a manifest at its bound of tagged entries",
       [&](const PlantedLibrary& l) {
         plant_manifest(
             l, R"({"version":1,"tags":{)",
             [](std::size_t i) { return R"(")" + entry_name(i) + R"(":["t"])"; }, "}}", bound);
       },
       ""},
      {"a manifest at its bound of ordered entries",
       [&](const PlantedLibrary& l) {
         plant_manifest(
             l, R"({"version":1,"order":{"":[)", [](std::size_t i) { return R"(")" + entry_name(i) + R"(")"; },
             "]}}", bound);
       },
       ""},
      {"a thousand staging folders of killed purges beside a manifest at its bound",
       [&](const PlantedLibrary& l) {
         plant_manifest(l, R"({"version":1,"notes":[)", no_idea, "]}", bound);
         for (int i = 0; i < 1000; ++i) {
           const std::string key = "k" + std::to_string(i) + ".md";
           write_file(l.shared / ".novel/trash" / (".purge-P" + std::to_string(10000 + i)) / ".penwick-purge.json",
                      R"({")" + key + R"(":")" + key + R"("})");
         }
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted);
    const PlantedLibrary shelf;
    const std::vector<std::string> start = {"workspace", "{}"};
    const std::vector<std::string> search = {"find_in_library",
                                             R"({"at":)" + item("managed", "") + R"(,"query":"正文"})"};
    const std::vector<std::string> view = {"materials", R"({"root":")" + shelf.shared_id + R"("})"};
    std::array<long, 3> before_kib{};
    for (std::size_t i = 0; const auto* commands : {&start, &search, &view}) {
      EXPECT_EQ(shelf.run(*commands, most_time_of_hostile_size, nullptr, &before_kib[i++]), 0);
    }
    c.plant(shelf);
    const long read_bytes =
        c.refused.empty() ? static_cast<long>(fs::file_size(shelf.shared / ".novel/manifest.json")) : 0;

    std::array<long, 3> peak_kib{};
    std::array<std::string, 3> answers;
    EXPECT_EQ(shelf.run(start, most_time_of_hostile_size, &answers[0], &peak_kib[0]), 0);
    if (!c.refused.empty()) {
      EXPECT_THAT(answers[0], ::testing::HasSubstr(R"("warning":")" + std::string(c.refused)));
    }
    EXPECT_EQ(shelf.run(search, most_time_of_hostile_size, &answers[1], &peak_kib[1]), 0);
    EXPECT_EQ(shelf.run(view, most_time_of_hostile_size, &answers[2], &peak_kib[2]), c.refused.empty() ? 0 : 1);
    if (!c.refused.empty()) {
      EXPECT_THAT(answers[2], ::testing::HasSubstr(std::string(c.refused)));
    }
    EXPECT_FALSE(fs::exists(shelf.shared / ".novel/trash/.purge-P10000"));
    if (!c.held_by_reader) continue;
    for (std::size_t i = 0; i < peak_kib.size(); ++i) {
      const long answer_bytes = static_cast<long>(answers[i].size());
      const long most_added_kib =
          (most_memory_per_manifest_byte * read_bytes + most_memory_per_answer_byte * answer_bytes) / 1024 +
          memory_noise_kib;
      EXPECT_LE(peak_kib[i] - before_kib[i], most_added_kib) << "process " << i << " (start, search, view)";
    }
  }
}

}  // namespace
}  // namespace penwick::ipc
