// The mind-map commands. `load_diagram` and `save_diagram` keep the
// interface's adjustments of a diagram in a file of the root that `at`
// belongs to; the workspace lock is held only while `at` is resolved, and the
// file is read and written outside it. `export_diagram` saves a rendered map
// to a file chosen in the save dialog and touches no library state.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"
#include "model/diagram.hpp"
#include "model/enumerations.hpp"
#include "model/records.hpp"

namespace penwick::ipc {

// The folder of the root of `at`, once `at` resolves: the errors of
// `with_workspace`, library::resolve_item and library::root_path.
[[nodiscard]] std::expected<std::filesystem::path, std::string> diagram_root(Writer& writer, const model::Item& at);

// diagrams::read_diagram in the root of `at`.
[[nodiscard]] std::expected<model::DiagramState, std::string> load_diagram(Writer& writer, const model::Item& at,
                                                                           std::string_view key);

// diagrams::write_diagram in the root of `at`: the new revision.
[[nodiscard]] std::expected<std::string, std::string> save_diagram(Writer& writer, const model::Item& at,
                                                                   std::string_view key,
                                                                   const std::optional<std::string>& revision,
                                                                   const model::Changes& changes);

// Opens the save dialog (titled in the language `en` chooses, offering the
// map's name with the format's extension), then diagrams::write_export on
// the chosen path. False when the dialog is cancelled; the dialog's error
// when its choice is no path.
[[nodiscard]] std::expected<bool, std::string> export_diagram(Dialogs& dialogs, std::string_view name,
                                                              model::DiagramFormat format, std::string_view content,
                                                              bool en);

[[nodiscard]] Reply run_load_diagram(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_save_diagram(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_export_diagram(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
