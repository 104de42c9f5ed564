#include "folder_tidy/folder_tidy.hpp"

#include "folder_tidy/steps.hpp"

namespace penwick::folder_tidy {

std::expected<void, std::string> apply_folder_tidy(library::Workspace& workspace, const model::Item& folder,
                                                   std::span<const model::Chapter> chapters) {
  auto plan = plan_tidy(workspace, folder, chapters);
  if (!plan) return std::unexpected(plan.error());
  if (plan->files.empty()) return {};
  // No document changes before its old bytes are safe in a complete batch.
  if (auto batch = write_backup_batch(*plan); !batch) return std::unexpected(batch.error());
  return commit_tidy_batch(plan->files, plan->manifest_changed, plan->root, plan->materials.manifest,
                           plan->materials.revision);
}

}  // namespace penwick::folder_tidy
