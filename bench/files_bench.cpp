// Revision hashing against `b3sum --num-threads 1`, and the atomic save
// against a plain write + fsync of the same bytes (the floor).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "bench_support.hpp"
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "files/files.hpp"
#include "platform/file_system.hpp"
#include "text/revision.hpp"

namespace fs = std::filesystem;

namespace {


// Seeded with 1, so every run hashes and saves the same bytes; it fills eight bytes per draw, and
// any last size % 8 bytes stay zero.
std::string random_bytes(std::size_t size) {
  std::mt19937_64 generator(1);
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const auto word = generator();
    std::memcpy(bytes.data() + i, &word, 8);
  }
  return bytes;
}

void compare(const std::string& label, const fs::path& folder, const std::string& bytes) {
  const fs::path document = folder / "document.md";
  penwick::bench::write_and_sync(document, bytes);

  // The single-threaded b3sum reads the same file, and its digest is thrown away so that only
  // hashing and process start are timed.
  const std::string b3sum = "b3sum --num-threads 1 --no-names '" + document.string() + "' > /dev/null";
  const double peer_hash = penwick::bench::best_seconds(5, [&] { (void)std::system(b3sum.c_str()); });
  const double own_hash = penwick::bench::best_seconds(5, [&] {
    (void)penwick::files::file_revision(document);
  });

  std::string revision = penwick::text::content_revision(bytes);
  std::string next = bytes;
  // Each save flips the low bit of the last byte, so the new content always differs from the file,
  // and it passes the revision the previous save returned as the one expected on disk.
  const double own_save = penwick::bench::best_seconds(5, [&] {
    next.back() = static_cast<char>(next.back() ^ 1);
    revision = *penwick::files::write_file_if_unchanged(document, revision, next);
  });
  const fs::path floor_path = folder / "floor.md";
  // The floor writes the unchanged bytes to a separate file, so it never competes with the
  // revision check.
  const double floor_save = penwick::bench::best_seconds(5, [&] { penwick::bench::write_and_sync(floor_path, bytes); });

  std::printf("%-22s revision %.1f ms vs b3sum %.1f ms (ratio %.2f); save %.1f ms vs write+fsync %.1f ms (ratio %.2f)\n",
              label.c_str(), own_hash * 1e3, peer_hash * 1e3, own_hash / peer_hash, own_save * 1e3,
              floor_save * 1e3, own_save / floor_save);
}

}  // namespace

int main() {
  // The folder is cleared first so leftovers from an earlier run cannot change the figures.
  const fs::path folder = fs::temp_directory_path() / "penwick-files-bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  compare("100 MB binary", folder, random_bytes(100u << 20));
  compare("3 MB Chinese manuscript", folder, penwick::bench::chinese_manuscript(1'000'000));
  fs::remove_all(folder);
}
