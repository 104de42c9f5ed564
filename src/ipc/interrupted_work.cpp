#include "ipc/interrupted_work.hpp"

#include "entries/entries.hpp"
#include "folder_tidy/folder_tidy.hpp"

namespace penwick::ipc {

void settle_interrupted_work(const library::Workspace& workspace) {
  for (const std::string& id : library::root_ids(workspace)) {
    (void)folder_tidy::settle_interrupted_tidy(workspace, id);
    (void)entries::settle_interrupted_moves(workspace, id);
  }
}

}  // namespace penwick::ipc
