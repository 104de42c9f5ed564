/*
 * Library commands that do all their work inside one with_workspace call: run_workspace builds the
 * tree, and run_trash_preview resolves one root's context and reads a page of a trashed entry from
 * it.
 */
#include "ipc/library_commands.hpp"

#include "ipc/arguments.hpp"
#include "library/tree.hpp"
#include "model/manifest.hpp"
#include "trash/trash.hpp"

namespace penwick::ipc {

Reply run_workspace(App& app, const json::Value&) {
  auto tree = with_workspace(app.writer, [](library::Workspace& workspace) { return library::workspace_tree(workspace); });
  if (!tree) return error_reply(tree.error());
  return json_or_error(model::write_tree(*tree));
}

Reply run_trash_preview(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<StringArgument, StringArgument, IntegerArgument>(arguments, "trash_preview",
                                                                             {"root", "key", "offset"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [root, key, offset] = *decoded;
  // The root's context is resolved first, so an unknown root is answered with its error before any
  // trash entry is looked up; key and offset pass straight to the preview.
  auto page = with_workspace(app.writer, [&](const library::Workspace& workspace) -> std::expected<model::TrashPage, std::string> {
    auto context = library::root_context(workspace, root);
    if (!context) return std::unexpected(context.error());
    return trash::preview_trash_entry(*context, key, offset);
  });
  if (!page) return error_reply(page.error());
  return json_or_error(model::write_trash_page(*page));
}

}  // namespace penwick::ipc
