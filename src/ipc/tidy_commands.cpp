/*
 * Implements the folder-tidy commands. tidy_read resolves the item under the lock, reads the file
 * without it, and puts the bytes' revision in front of them. tidy_folder runs the whole tidy
 * inside with_workspace. The run_ wrappers decode the arguments and map each result to a bytes
 * reply, JSON null or an error.
 */
#include "ipc/tidy_commands.hpp"

#include "files/files.hpp"
#include "folder_tidy/folder_tidy.hpp"
#include "ipc/arguments.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {

std::expected<std::string, std::string> tidy_read(Writer& writer, const model::Item& at) {
  auto path = resolve_command_item(writer, at);
  if (!path) return std::unexpected(path.error());
  auto bytes = files::read_text_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  // The revision is computed on the raw bytes, before any newline change, and is placed first so
  // the reader can split the answer at its fixed length.
  return text::content_revision(*bytes) + *bytes;
}

std::expected<void, std::string> tidy_folder(Writer& writer, const model::Item& folder,
                                             const std::vector<model::Chapter>& chapters) {
  // Unlike tidy_read, the lock here covers the tidy's work, not only the resolution of the item.
  return with_workspace(writer, [&](library::Workspace& workspace) {
    return folder_tidy::apply_folder_tidy(workspace, folder, chapters);
  });
}

Reply run_tidy_read(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument>(arguments, "tidy_read", {"at"});
  if (!decoded) return error_reply(decoded.error());
  // The answer goes out as raw bytes, not JSON, so the file's bytes need no escaping.
  return bytes_or_error(tidy_read(app.writer, std::get<0>(*decoded)));
}

Reply run_tidy_folder(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument, json::ListOf<json::RecordOf<model::Chapter>>>(
      arguments, "tidy_folder", {"folder", "chapters"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [folder, chapters] = *decoded;
  auto tidied = tidy_folder(app.writer, folder, chapters);
  if (!tidied) return error_reply(tidied.error());
  return json_reply("null");
}

}  // namespace penwick::ipc
