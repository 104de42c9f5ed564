/*
 * Backs the three mind-map commands. load_diagram and save_diagram both go through diagram_root,
 * which resolves `at` inside with_workspace and returns its root's folder. The diagram file is
 * then read or written from that path after the workspace callback has returned. export_diagram
 * needs no item: it asks the save dialog for a path and writes the rendered content there. Each
 * run_ function decodes its arguments, calls its helper and turns any error into an error reply.
 */
#include "ipc/diagram_commands.hpp"

#include "diagrams/diagram_export.hpp"
#include "diagrams/diagram_files.hpp"
#include "ipc/arguments.hpp"
#include "library/workspace.hpp"

namespace penwick::ipc {

std::expected<std::filesystem::path, std::string> diagram_root(Writer& writer, const model::Item& at) {
  using Folder = std::expected<std::filesystem::path, std::string>;
  return with_workspace(writer, [&](const library::Workspace& workspace) -> Folder {
    // Only whether `at` resolves matters: the maps belong to its root.
    if (auto path = library::resolve_item(workspace, at); !path) return std::unexpected(path.error());
    return library::root_path(workspace, at.root);
  });
}

std::expected<model::DiagramState, std::string> load_diagram(Writer& writer, const model::Item& at,
                                                             std::string_view key) {
  auto root = diagram_root(writer, at);
  if (!root) return std::unexpected(root.error());
  return diagrams::read_diagram(*root, key);
}

std::expected<std::string, std::string> save_diagram(Writer& writer, const model::Item& at, std::string_view key,
                                                     const std::optional<std::string>& revision,
                                                     const model::Changes& changes) {
  auto root = diagram_root(writer, at);
  if (!root) return std::unexpected(root.error());
  return diagrams::write_diagram(*root, key, revision, changes);
}

std::expected<bool, std::string> export_diagram(Dialogs& dialogs, std::string_view name, model::DiagramFormat format,
                                                std::string_view content, bool en) {
  // One extension serves both the suggested file name and the dialog's single filter, so only
  // files of the chosen format are offered.
  const std::string extension(diagrams::diagram_extension(format));
  auto chosen = dialogs.save_file(en ? "Export Mind Map" : "导出思维导图", diagrams::default_export_name(name, format),
                                  FileFilter{extension, {extension}});
  if (!chosen) return std::unexpected(chosen.error());
  // A cancelled dialog is no error: the command answers false and nothing is written.
  if (!*chosen) return false;
  if (auto written = diagrams::write_export(**chosen, format, content); !written) {
    return std::unexpected(written.error());
  }
  return true;
}

Reply run_load_diagram(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument, StringArgument>(arguments, "load_diagram", {"at", "key"});
  // An argument error is answered before any workspace lock is taken or any file is touched.
  if (!decoded) return error_reply(decoded.error());
  const auto& [at, key] = *decoded;
  auto state = load_diagram(app.writer, at, key);
  if (!state) return error_reply(state.error());
  return json_reply(model::write_diagram_state(*state));
}

Reply run_save_diagram(App& app, const json::Value& arguments) {
  auto decoded =
      decode_arguments<ItemArgument, StringArgument, json::Optional<StringArgument>, json::RecordOf<model::Changes>>(
          arguments, "save_diagram", {"at", "key", "revision", "changes"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [at, key, revision, changes] = *decoded;
  auto saved = save_diagram(app.writer, at, key, revision, changes);
  if (!saved) return error_reply(saved.error());
  // The new revision is answered as a compact JSON string written by the String codec.
  return json_or_error(json::write_text<json::String>(*saved, json::Style::compact));
}

Reply run_export_diagram(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<StringArgument, model::DiagramFormatCodec, StringArgument, BoolArgument>(
      arguments, "export_diagram", {"name", "format", "content", "en"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [name, format, content, en] = *decoded;
  auto written = export_diagram(app.dialogs, name, format, content, en);
  if (!written) return error_reply(written.error());
  // The reply is a bare JSON literal, so a cancelled export (false) can be told apart from a
  // written one (true).
  return json_reply(*written ? "true" : "false");
}

}  // namespace penwick::ipc
