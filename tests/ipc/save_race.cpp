// save_race APP_FOLDER DOCUMENTS REL TEXT GO_FILE
//
// A test's stand-in for a second window: reads the library document REL (root
// "managed"), says "read" on standard output, waits until GO_FILE exists,
// then saves TEXT appended to the end of what it read (an ASCII document, so
// that its bytes are its positions). Prints "saved" or the error string;
// exits 0 when the save was acknowledged, else 1.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "ipc/document_commands.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const fs::path library = fs::path(argv[2]) / "Penwick" / "文稿箱";
  penwick::ipc::Writer writer(penwick::ipc::WorkspaceFolders{fs::path(argv[1]), library});
  const penwick::model::Item at{"managed", argv[3]};

  auto read = penwick::ipc::read_document(writer, at);
  if (!read) {
    std::cout << read.error() << std::endl;
    return 1;
  }
  const std::string revision = read->substr(0, 64);
  const std::size_t end = read->size() - revision.size();
  std::cout << "read" << std::endl;

  for (const auto waited = std::chrono::steady_clock::now(); !fs::exists(argv[5]);) {
    if (std::chrono::steady_clock::now() - waited > 20s) return 2;
    std::this_thread::sleep_for(100us);
  }
  auto saved = penwick::ipc::save_document(writer, at, revision, {{end, end, argv[4]}});
  std::cout << (saved ? "saved" : saved.error()) << std::endl;
  return saved ? 0 : 1;
}
