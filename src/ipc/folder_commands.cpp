/*
 * Turns a folder chosen in the native dialog into either a new mounted root or the new home of the
 * library. choose_folder runs the dialog with no lock held, and only a chosen path reaches
 * attach_folder. attach_folder takes the workspace lock through with_workspace, mounts or migrates
 * through attach, and rebuilds the tree with the touched root selected. chosen_folder_reply maps
 * the three results (error, cancel, outcome) to a reply for both commands.
 */
#include "ipc/folder_commands.hpp"

#include "entries/migration.hpp"
#include "ipc/arguments.hpp"
#include "ipc/mutate.hpp"
#include "library/mounts.hpp"

namespace penwick::ipc {
namespace {

// Only migrate gets its own title; every other action, mount included, shares the Add Folder
// wording.
std::string dialog_title(model::FolderAction action, bool en) {
  if (action == model::FolderAction::migrate) return en ? "Choose the new library location" : "选择文稿箱的新存放位置";
  return en ? "Add Folder" : "添加文件夹";
}

// Moves the library or mounts the folder; answers the root to select.
std::expected<model::Item, std::string> attach(library::Workspace& workspace, const std::filesystem::path& folder,
                                               model::FolderAction action) {
  // On migration the library is moved and library::managed_root is answered as the root to select;
  // a migrate error returns before any selection is built.
  if (action == model::FolderAction::migrate) {
    if (auto moved = entries::migrate_library(workspace, folder); !moved) return std::unexpected(moved.error());
    return model::Item{std::string(library::managed_root), ""};
  }
  // Mounted as MountKind::chosen; the root id the mount answers becomes the selection.
  auto root = library::mount_folder(workspace, folder, library::MountKind::chosen);
  if (!root) return std::unexpected(root.error());
  return model::Item{std::move(*root), ""};
}

Reply chosen_folder_reply(App& app, model::FolderAction action, bool en) {
  auto outcome = choose_folder(app, action, en);
  if (!outcome) return error_reply(outcome.error());
  // A cancelled dialog is answered with JSON null rather than an error.
  if (!*outcome) return json_reply("null");
  return json_or_error(model::write_outcome(**outcome));
}

}  // namespace

std::expected<model::Outcome, std::string> attach_folder(Writer& writer, const std::filesystem::path& folder,
                                                         model::FolderAction action) {
  return with_workspace(writer, [&](library::Workspace& workspace) -> std::expected<model::Outcome, std::string> {
    auto selection = attach(workspace, folder, action);
    if (!selection) return std::unexpected(selection.error());
    return outcome_after_change(workspace, std::move(*selection));
  });
}

std::expected<std::optional<model::Outcome>, std::string> choose_folder(App& app, model::FolderAction action, bool en) {
  auto folder = app.dialogs.choose_folder(dialog_title(action, en));
  if (!folder) return std::unexpected(folder.error());
  if (!*folder) return std::optional<model::Outcome>();
  auto outcome = attach_folder(app.writer, **folder, action);
  if (!outcome) return std::unexpected(outcome.error());
  return std::optional<model::Outcome>(std::move(*outcome));
}

Reply run_pick_folder(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<model::FolderActionCodec, BoolArgument>(arguments, "pick_folder", {"action", "en"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [action, en] = *decoded;
  return chosen_folder_reply(app, action, en);
}

Reply run_repair_scope(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<BoolArgument>(arguments, "repair_scope", {"en"});
  if (!decoded) return error_reply(decoded.error());
  // Repair always mounts, because mounting the folder of an unreachable root is what marks it
  // reachable again, so no action argument is read.
  return chosen_folder_reply(app, model::FolderAction::mount, std::get<0>(*decoded));
}

}  // namespace penwick::ipc
