/*
 * Answers one root's materials by calling trash::load_materials inside with_workspace and writing
 * the result as JSON; the root id is the only argument.
 */
#include "ipc/materials_commands.hpp"

#include "ipc/arguments.hpp"
#include "trash/trash.hpp"

namespace penwick::ipc {

std::expected<model::Materials, std::string> read_materials(Writer& writer, std::string_view root) {
  return with_workspace(writer,
                        [&](const library::Workspace& workspace) { return trash::load_materials(workspace, root); });
}

Reply run_materials(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<StringArgument>(arguments, "materials", {"root"});
  if (!decoded) return error_reply(decoded.error());
  // Decode errors, load errors and JSON writing errors all end as error replies.
  auto materials = read_materials(app.writer, std::get<0>(*decoded));
  if (!materials) return error_reply(materials.error());
  return json_or_error(model::write_materials(*materials));
}

}  // namespace penwick::ipc
