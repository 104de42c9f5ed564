#include "folder_tidy/folder_tidy.hpp"

#include "folder_tidy/steps.hpp"
#include "library/locks.hpp"

namespace penwick::folder_tidy {

std::expected<void, std::string> apply_folder_tidy(library::Workspace& workspace, const model::Item& folder,
                                                   std::span<const model::Chapter> chapters) {
  // Saves and other changes of the root wait until the batch is written.
  auto lock = library::lock_roots(workspace, {folder.root});
  if (!lock) return std::unexpected(lock.error());
  auto plan = plan_tidy(workspace, folder, chapters);
  if (!plan) return std::unexpected(plan.error());
  if (plan->files.empty()) return {};
  // No document changes before its old bytes are safe in a complete batch.
  if (auto batch = write_backup_batch(*plan); !batch) return std::unexpected(batch.error());
  return commit_tidy_batch(plan->files, plan->manifest_changed, plan->root, plan->materials.manifest,
                           plan->materials.revision);
}

}  // namespace penwick::folder_tidy
