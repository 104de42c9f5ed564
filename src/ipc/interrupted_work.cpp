#include "ipc/interrupted_work.hpp"

#include "folder_tidy/folder_tidy.hpp"

namespace penwick::ipc {

void settle_interrupted_work(const library::Workspace& workspace) {
  (void)folder_tidy::settle_interrupted_tidy(workspace, library::managed_root);
  for (const model::Mount& mount : workspace.settings.external) {
    (void)folder_tidy::settle_interrupted_tidy(workspace, mount.id);
  }
}

}  // namespace penwick::ipc
