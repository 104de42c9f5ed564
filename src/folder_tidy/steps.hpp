// The phases of a folder tidy, shared by this module's implementation files.
#pragma once

#include <expected>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "folder_tidy/folder_tidy.hpp"
#include "json/record.hpp"
#include "library/workspace.hpp"
#include "model/manifest.hpp"
#include "model/records.hpp"
#include "outline_store/root_context.hpp"
#include "platform/leftovers.hpp"

namespace penwick::folder_tidy {

inline constexpr platform::StagingForm batch_form{batch_prefix, batch_random_characters};

// One object of a batch's "files.json": a changed document's revisions, its
// rel and the length of its old bytes (absent in batches of earlier
// versions), which the unpacking of its backup must not exceed.
struct BatchEntry {
  std::string after;
  std::string before;
  std::string path;
  std::optional<std::uint64_t> size;
};
const json::Record<BatchEntry>& description(std::type_identity<BatchEntry>);
using BatchEntries = json::ListOf<json::RecordOf<BatchEntry>>;

// The pending record: {"batch": the batch folder's name}.
struct PendingRecord {
  std::string batch;
};
const json::Record<PendingRecord>& description(std::type_identity<PendingRecord>);

// ".novel/renumber-history" below the root, which may be missing; a link at
// either ("INVALID_PATH") would let backups land outside the root, or let a
// settling act on another root's record.
[[nodiscard]] std::expected<std::filesystem::path, std::string> history_folder_path(
    const std::filesystem::path& root_folder);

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

// Writes the pending record naming the complete batch `batch` beside it; it
// never replaces a record that is there.
[[nodiscard]] std::expected<void, std::string> write_pending_record(const std::filesystem::path& batch);

// Removes the pending record of the history folder `history`.
[[nodiscard]] std::expected<void, std::string> remove_pending_record(const std::filesystem::path& history);

}  // namespace penwick::folder_tidy
