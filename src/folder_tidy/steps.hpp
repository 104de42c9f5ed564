// The phases of a folder tidy, shared by this module's implementation files.
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "folder_tidy/folder_tidy.hpp"
#include "library/workspace.hpp"
#include "model/manifest.hpp"
#include "model/records.hpp"
#include "outline_store/root_context.hpp"

namespace penwick::folder_tidy {

// What the first phase found: the root, its manifest with the typesetting
// records moved along the edits (and the revision it was loaded with), and
// the documents that change, in plan order.
struct TidyPlan {
  outline_store::RootContext root;
  model::Materials materials;
  bool manifest_changed = false;
  std::vector<TidyFile> files;
};

// Checks the plan against the library tree, reads every document, compares
// its revision and applies its edits in memory. Writes nothing.
[[nodiscard]] std::expected<TidyPlan, std::string> plan_tidy(library::Workspace& workspace, const model::Item& folder,
                                                             std::span<const model::Chapter> chapters);

// Makes the backup batch of a plan with at least one file and answers its
// folder, which stays from then on. After a failure no batch folder remains;
// "CONFLICT" when the manifest changed since the plan loaded it.
[[nodiscard]] std::expected<std::filesystem::path, std::string> write_backup_batch(const TidyPlan& plan);

}  // namespace penwick::folder_tidy
