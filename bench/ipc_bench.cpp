// The command layer against its floors, through the same dispatcher the
// window uses: a save of one edit to a 1,000,000-character manuscript against
// write + fsync of the same bytes; a read against reading the file; moving a
// folder of 200 documents within a root against rename(2), and between roots
// against `cp -r` + `rm -r`; a tag mutate with the library's cross-process
// locks against the same mutate with them switched off.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "bench_support.hpp"
#include "command_harness.hpp"
#include "files/files.hpp"
#include "ipc/dispatch.hpp"
#include "platform/file_system.hpp"
#include "platform/folder_lock.hpp"

namespace fs = std::filesystem;
using penwick::bench::best_seconds;
using penwick::ipc::Reply;

namespace {

using Library = penwick::bench::CommandHarness;
using penwick::bench::item_json;

// Read and save share `revision`, and the order is required: the read's answer supplies the
// revision the first save names, and each save's answer supplies the one the next save names.
void bench_documents(Library& library, const fs::path& folder) {
  const std::string text = penwick::bench::chinese_manuscript(1'000'000, "\r\n");
  penwick::bench::write_and_sync(folder / "novel.md", text);
  const std::string at = item_json("managed", "novel.md");

  std::string revision;
  const double read = best_seconds(5, [&] {
    // The first 64 characters of the read's body are kept as the revision that the first timed
    // save sends.
    revision = library.call("read_document", R"({"at":)" + at + "}").body.substr(0, 64);
  });
  // Floor: the same file read straight from disk, with no dispatcher in between.
  const double floor_read = best_seconds(5, [&] { (void)penwick::platform::read_file(folder / "novel.md"); });

  int round = 0;
  const double save = best_seconds(5, [&] {
    // `from` equals `to`, so each edit inserts at character 999000 without replacing anything.
    // `round` makes each round's inserted text different ("0", then "1", and so on).
    const std::string edit = R"([{"from":999000,"to":999000,"text":")" + std::to_string(round++) + R"("}])";
    const Reply reply = library.call("save_document", R"({"at":)" + at + R"(,"revision":")" + revision +
                                                          R"(","edits":)" + edit + "}");
    // Each save's answer gives the next revision as the 64 characters after its first character. A
    // save sent with a stale revision would break the chain for the rounds after it.
    revision = reply.body.substr(1, 64);
  });
  // The floor writes to a separate `floor.md`, so the manuscript the library is saving keeps its
  // own bytes.
  const double floor_save = best_seconds(5, [&] { penwick::bench::write_and_sync(folder / "floor.md", text); });

  std::printf("read_document (%zu bytes): %.2f ms vs reading the file %.2f ms (ratio %.2f)\n", text.size(), read * 1e3,
              floor_read * 1e3, read / floor_read);
  std::printf("save_document, one edit:     %.2f ms vs write+fsync %.2f ms (ratio %.2f)\n", save * 1e3,
              floor_save * 1e3, save / floor_save);
}

// 200 chapter files of 100 identical lines each, written without fsync.
void make_book(const fs::path& book) {
  fs::create_directories(book);
  for (int i = 0; i < 200; ++i) {
    const std::string name = "第" + std::to_string(i) + "章.md";
    std::FILE* file = std::fopen((book / name).c_str(), "w");
    for (int line = 0; line < 100; ++line) std::fputs("她推开门，外面下着雨。\n", file);
    std::fclose(file);
  }
}

// The selection of a mutate answer: {"root":"...","rel":"..."}.
std::string selection_of(const Reply& reply) {
  // `rfind` takes the last `"selection":` in the body. The key is 12 characters long, and the
  // extra 1 in 13 drops the body's final character. For example, a body ending in
  // `"selection":{…}}` yields `{…}`.
  const std::size_t at = reply.body.rfind(R"("selection":)");
  return reply.body.substr(at + 12, reply.body.size() - at - 13);
}

void bench_moves(Library& library, const fs::path& managed) {
  make_book(managed / "Book");
  fs::create_directories(managed / "Shelf");
  const std::string peer_root = selection_of(library.call("mutate", R"({"op":{"kind":"newPeer","name":"Peer"}})"));
  // Skips the 9 characters of `{"root":"` and keeps the next 20 as the new root's id.
  const std::string peer_id = peer_root.substr(9, 20);
  // The between-roots floor copies into the folder named Peer beside the managed folder.
  const fs::path peer = managed.parent_path() / "Peer";

  const auto move = [&](std::string_view from_root, std::string_view from, std::string_view to_root,
                        std::string_view to) {
    library.call("mutate", R"({"op":{"kind":"move","at":)" + item_json(from_root, from) + R"(,"to":)" +
                               item_json(to_root, to) + "}}");
  };
  // Each round moves Book into Shelf and back, so every round starts from the same tree. An empty
  // `rel` names the root's top, and the halving gives the time of one move.
  const double within = best_seconds(5, [&] {
    move("managed", "Book", "managed", "Shelf");
    move("managed", "Shelf/Book", "managed", "");
  }) / 2;
  const double floor_within = best_seconds(5, [&] {
    fs::rename(managed / "Book", managed / "Shelf" / "Book");
    fs::rename(managed / "Shelf" / "Book", managed / "Book");
  }) / 2;

  // Fewer rounds are used here, since each round copies 200 files twice.
  const double across = best_seconds(3, [&] {
    move("managed", "Book", peer_id, "");
    move(peer_id, "Book", "managed", "");
  }) / 2;
  // Copy and remove in both directions, again halved. Nothing is synced, so this floor does less
  // than a move that makes its copy durable.
  const double floor_across = best_seconds(3, [&] {
    fs::copy(managed / "Book", peer / "Book", fs::copy_options::recursive);
    fs::remove_all(managed / "Book");
    fs::copy(peer / "Book", managed / "Book", fs::copy_options::recursive);
    fs::remove_all(peer / "Book");
  }) / 2;

  std::printf("mutate move, 200 documents within a root: %.2f ms vs rename(2) %.3f ms (ratio %.0f)\n", within * 1e3,
              floor_within * 1e3, within / floor_within);
  std::printf("mutate move, 200 documents between roots: %.1f ms vs copy + remove without fsync %.1f ms (ratio %.1f)\n",
              across * 1e3, floor_across * 1e3, across / floor_across);
}

// A tag added and taken off again: two manifest loads and saves.
void bench_locks(Library& library, const fs::path& managed) {
  penwick::bench::write_and_sync(managed / "tagged.md", "text");
  const std::string at = item_json("managed", "tagged.md");
  // Adding tag "t" and then removing it leaves the manifest as it was, so the rounds repeat the
  // same work.
  const auto tag_twice = [&] {
    for (const std::string_view remove : {"false", "true"}) {
      library.call("mutate", R"({"op":{"kind":"tag","at":)" + at + R"(,"tag":"t","remove":)" + std::string(remove) +
                                 "}}");
    }
  };
  // Alternated, so that the disk's slower and faster spells fall on both.
  double locked = 1e9;
  double unlocked = 1e9;
  // Each figure keeps its minimum over the ten rounds. Locked and unlocked runs take turns.
  for (int round = 0; round < 10; ++round) {
    locked = std::min(locked, best_seconds(3, tag_twice) / 2);
    // Locks are off only around the unlocked measurement and are back on before the next locked
    // one.
    penwick::platform::set_folder_locks_enabled(false);
    unlocked = std::min(unlocked, best_seconds(3, tag_twice) / 2);
    penwick::platform::set_folder_locks_enabled(true);
  }
  std::printf("mutate tag with locks: %.3f ms vs without %.3f ms (ratio %.2f)\n", locked * 1e3, unlocked * 1e3,
              locked / unlocked);
}

}  // namespace

int main() {
  const fs::path base = fs::temp_directory_path() / "penwick-ipc-bench";
  // Clears whatever an earlier run left under the base, so the library starts empty.
  fs::remove_all(base);
  Library library(base);
  // `workspace` is called before any other command.
  library.call("workspace", "{}");
  // The managed root that the commands name as "managed". Each bench below adds its files here.
  const fs::path managed = base / "docs" / "Penwick" / "文稿箱";
  bench_documents(library, managed);
  bench_moves(library, managed);
  bench_locks(library, managed);
  // Removes every file the benches created.
  fs::remove_all(base);
}
