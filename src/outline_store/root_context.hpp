// Where a root lives: its folder, and the folder that holds its indexes (the
// folder-order database and the search index).
#pragma once

#include <filesystem>

namespace penwick::outline_store {

struct RootContext {
  std::filesystem::path root;
  std::filesystem::path index;
};

}  // namespace penwick::outline_store
