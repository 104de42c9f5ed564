// `pick_folder` and `repair_scope`: the writer chooses a folder in the native
// folder dialog, which then becomes a further root of the tree ("mount"), or
// the new home of the library folder ("migrate"). Mounting the folder of an
// existing root adds nothing and marks that root reachable again, which is
// how a root that went out of reach is repaired.
//
// The dialog is open while no lock is held, so other commands keep working;
// only once a folder is chosen is the workspace lock taken, for the change
// and the tree.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"
#include "model/enumerations.hpp"
#include "model/workspace.hpp"

namespace penwick::ipc {

// Mounts `folder` as a root that is no peer, or moves the library into it,
// and answers the tree with the root touched selected. The errors of
// library::mount_folder ("OVERLAP", "NOT_FOLDER", ...) and
// entries::migrate_library, nothing changed; a failure of the tree after the
// change is answered although the change stays.
[[nodiscard]] std::expected<model::Outcome, std::string> attach_folder(Writer& writer,
                                                                       const std::filesystem::path& folder,
                                                                       model::FolderAction action);

// Opens the folder dialog, titled for `action` in the language `en` chooses,
// then `attach_folder`. None when the dialog is cancelled; the dialog's
// error when its choice is no path.
[[nodiscard]] std::expected<std::optional<model::Outcome>, std::string> choose_folder(App& app,
                                                                                      model::FolderAction action,
                                                                                      bool en);

[[nodiscard]] Reply run_pick_folder(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_repair_scope(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
