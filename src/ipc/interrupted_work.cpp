#include "ipc/interrupted_work.hpp"

#include "entries/entries.hpp"
#include "errors/errors.hpp"
#include "folder_tidy/folder_tidy.hpp"
#include "library/metadata_folder.hpp"
#include "trash/trash.hpp"

namespace penwick::ipc {
namespace {

// What killed writes left in the root's ".novel" and its tidy history. None
// of it ever holds the only copy of anything, and nobody holds it.
void remove_leftovers_of_killed_writes(const library::Workspace& workspace, std::string_view id) {
  auto root = library::root_path(workspace, id);
  if (!root) return;
  (void)errors::contain_failures([&]() -> std::expected<void, std::string> {
    library::remove_metadata_leftovers(*root);
    folder_tidy::remove_unfinished_batches(*root);
    return {};
  });
}

}  // namespace

void settle_interrupted_work(const library::Workspace& workspace) {
  for (const std::string& id : library::root_ids(workspace)) {
    (void)folder_tidy::settle_interrupted_tidy(workspace, id);
    (void)entries::settle_interrupted_moves(workspace, id);
    (void)trash::settle_interrupted_trash(workspace, id);
    remove_leftovers_of_killed_writes(workspace, id);
  }
}

}  // namespace penwick::ipc
