#include "folder_tidy/folder_tidy.hpp"

#include "folder_tidy/steps.hpp"

namespace penwick::folder_tidy {
namespace {

// The pending record goes once the batch is written or wholly put back.
// After `recovery_required` it stays, so that the next settling puts back
// what can be put back then. A record that cannot be removed after a
// successful write would undo the tidy at the next start: the folder is put
// back now, so that the answer says what the writer will find.
std::expected<void, std::string> close_batch(const library::Workspace& workspace, std::string_view root_id,
                                             const fs::path& history, std::expected<void, std::string> committed) {
  if (!committed && committed.error() == recovery_required) return committed;
  auto removed = remove_pending_record(history);
  if (removed || !committed) return committed;
  (void)settle_interrupted_tidy(workspace, root_id);
  return removed;
}

}  // namespace

std::expected<void, std::string> apply_folder_tidy(library::Workspace& workspace, const model::Item& folder,
                                                   std::span<const model::Chapter> chapters) {
  // Saves and other changes of the root wait until the batch is written. A
  // tidy killed earlier is settled first: the plan is checked against what
  // the writer will see, and its record must make room for this tidy's.
  auto lock = lock_roots_for_change(workspace, {folder.root});
  if (!lock) return std::unexpected(lock.error());
  auto plan = plan_tidy(workspace, folder, chapters);
  if (!plan) return std::unexpected(plan.error());
  if (plan->files.empty()) return {};
  // No document changes before its old bytes are safe in a complete batch
  // that the pending record names.
  auto batch = write_backup_batch(*plan);
  if (!batch) return std::unexpected(batch.error());
  if (auto pending = write_pending_record(*batch); !pending) return pending;
  return close_batch(workspace, folder.root, batch->parent_path(),
                     commit_tidy_batch(plan->files, plan->manifest_changed, plan->root, plan->materials.manifest,
                                       plan->materials.revision));
}

}  // namespace penwick::folder_tidy
