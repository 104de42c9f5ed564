/*
 * Locates the workspace folders and loads the workspace lazily into the guarded slot of the writer
 * state. with_workspace calls load_if_empty under the workspace lock before any command's work,
 * and resolve_command_item is its simplest use, answering only a path.
 */
#include "ipc/writer.hpp"

#include "ipc/interrupted_work.hpp"
#include "platform/known_folders.hpp"

namespace penwick::ipc {

WorkspaceFolders user_workspace_folders() {
  WorkspaceFolders folders{platform::application_folder(), platform::documents_folder()};
  if (folders.default_library) {
    // The library rel is appended only to a documents folder that was found; an error is kept for
    // the load to report.
    folders.default_library = *folders.default_library / fs::path(std::string(library::default_library_rel));
  }
  return folders;
}

std::expected<void, std::string> load_if_empty(const WorkspaceFolders& folders,
                                               std::optional<library::Workspace>& slot) {
  // A workspace already loaded is reused, and the folders are not checked again.
  if (slot) return {};
  if (!folders.app_folder) return std::unexpected(folders.app_folder.error());
  if (!folders.default_library) return std::unexpected(folders.default_library.error());
  auto workspace = library::load_workspace(*folders.app_folder, *folders.default_library);
  if (!workspace) return std::unexpected(workspace.error());
  // The slot is filled only after a successful load, so a failure leaves it empty and the next
  // call retries.
  slot = std::move(*workspace);
  // Settling runs on the workspace in the slot, before any command's work sees it.
  settle_interrupted_work(*slot);
  return {};
}

std::expected<fs::path, std::string> resolve_command_item(Writer& writer, const model::Item& item) {
  return with_workspace(writer,
                        [&](const library::Workspace& workspace) { return library::resolve_item(workspace, item); });
}

}  // namespace penwick::ipc
