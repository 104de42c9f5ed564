// read_typesetting: resolve -> load the root's record -> answer.
// save_typesetting: resolve -> read and compare the revision -> read-only
// check -> validate the ranges -> token check and store.
#include "ipc/typesetting_commands.hpp"

#include "files/files.hpp"
#include "ipc/arguments.hpp"
#include "library/workspace.hpp"
#include "platform/file_system.hpp"
#include "text/lines.hpp"
#include "text/revision.hpp"
#include "typography/stored.hpp"
#include "typography/styles.hpp"

namespace penwick::ipc {
namespace {

// The document's normalised text, provided the file still has `revision` and
// may be written.
std::expected<std::string, std::string> writable_document_text(const fs::path& path, std::string_view revision) {
  // The file is read fresh here, so the revision compared is that of the bytes on disk now.
  auto bytes = files::read_text_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  // The revision is taken from the raw bytes, so a file whose only change is its line endings
  // still gives CONFLICT.
  if (text::content_revision(*bytes) != revision) return std::unexpected(std::string(files::conflict));
  // Read-only is checked only after the revision matches, so a changed read-only file reports
  // CONFLICT, not READ_ONLY.
  auto read_only = platform::is_read_only(path);
  if (!read_only) return std::unexpected(read_only.error());
  if (*read_only) return std::unexpected(std::string(files::read_only));
  // The style ranges are validated against this normalised text, not against the raw bytes.
  return text::normalize_newlines(*bytes);
}

}  // namespace

std::expected<model::Typesetting, std::string> read_typesetting(Writer& writer, const model::Item& at,
                                                                std::string_view revision) {
  return with_workspace(writer, [&](library::Workspace& workspace) -> std::expected<model::Typesetting, std::string> {
    // The item is resolved only to fail on an unknown or inaccessible entry; its path is dropped
    // and the file is not read.
    if (auto path = library::resolve_item(workspace, at); !path) return std::unexpected(path.error());
    auto root = library::root_context(workspace, at.root);
    if (!root) return std::unexpected(root.error());
    auto record = typography::load_stored(*root, at.rel);
    if (!record) return std::unexpected(record.error());
    // The revision is passed on without being checked against the file; the answer carries styles
    // only for a record saved under it.
    return typography::typesetting_answer(*record, revision);
  });
}

std::expected<std::optional<std::string>, std::string> save_typesetting(Writer& writer, const model::Item& at,
                                                                        std::string_view revision,
                                                                        const std::optional<std::string>& token,
                                                                        const model::Styles& styles,
                                                                        std::optional<bool> title_line) {
  using Result = std::expected<std::optional<std::string>, std::string>;
  return with_workspace(writer, [&](library::Workspace& workspace) -> Result {
    auto path = library::resolve_item(workspace, at);
    if (!path) return std::unexpected(path.error());
    // This read and check run under the workspace lock, so no other command that takes the lock
    // can slip in between this check and the store.
    auto text = writable_document_text(*path, revision);
    if (!text) return std::unexpected(text.error());
    // Ranges are checked before the root is resolved and the token compared, which gives the error
    // order CONFLICT, INVALID_TYPE_RANGE, TYPE_CONFLICT.
    if (!typography::valid_styles(styles, *text)) return std::unexpected(std::string(typography::invalid_type_range));
    auto root = library::root_context(workspace, at.root);
    if (!root) return std::unexpected(root.error());
    // The token comparison and the write both happen in store_styles; its errors pass through
    // unchanged.
    return typography::store_styles(*root, at.rel, revision, token, styles, title_line);
  });
}

Reply run_read_typesetting(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument, StringArgument>(arguments, "read_typesetting", {"at", "revision"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [at, revision] = *decoded;
  auto typesetting = read_typesetting(app.writer, at, revision);
  if (!typesetting) return error_reply(typesetting.error());
  return json_reply(model::write_typesetting(*typesetting));
}

Reply run_save_typesetting(App& app, const json::Value& arguments) {
  // token and titleLine may be absent; a missing token reaches store_styles as nullopt, and a
  // missing titleLine keeps the stored flag.
  auto decoded = decode_arguments<ItemArgument, StringArgument, json::Optional<StringArgument>, model::StylesCodec,
                                  json::Optional<BoolArgument>>(arguments, "save_typesetting",
                                                                {"at", "revision", "token", "styles", "titleLine"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [at, revision, token, styles, title_line] = *decoded;
  auto saved = save_typesetting(app.writer, at, revision, token, styles, title_line);
  if (!saved) return error_reply(saved.error());
  // The new token is written as a JSON string, or as null when store_styles answers none.
  return json_or_error(json::write_text<json::Optional<json::String>>(*saved, json::Style::compact));
}

}  // namespace penwick::ipc
