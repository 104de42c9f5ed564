// read_document: resolve -> read and hash outside every lock -> push into the
// ring. save_document: resolve -> under the ring's lock, find the entry ->
// apply the edits -> under the root's lock, write if unchanged -> move the
// entry forward.
#include "ipc/document_commands.hpp"

#include <algorithm>

#include "files/files.hpp"
#include "ipc/arguments.hpp"
#include "library/locks.hpp"
#include "platform/leftovers.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

void remember(RecentDocuments& ring, RecentDocument document) {
  std::erase_if(ring, [&](const RecentDocument& entry) {
    return entry.root == document.root && entry.rel == document.rel;
  });
  ring.push_back(std::move(document));
  while (ring.size() > recent_capacity) ring.pop_front();
}

RecentDocument* find_entry(RecentDocuments& ring, const model::Item& at, std::string_view revision) {
  const auto found = std::ranges::find_if(ring, [&](const RecentDocument& entry) {
    return entry.root == at.root && entry.rel == at.rel && entry.revision == revision;
  });
  return found == ring.end() ? nullptr : &*found;
}

}  // namespace

std::expected<std::string, std::string> read_document(Writer& writer, const model::Item& at) {
  auto path = resolve_command_item(writer, at);
  if (!path) return std::unexpected(path.error());
  auto bytes = files::read_text_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  std::string revision = text::content_revision(*bytes);
  auto map = offsets::offset_map(*bytes);
  if (!map) return std::unexpected(map.error());
  std::string reply = revision + *bytes;

  auto ring = writer.recent.lock();
  if (!ring) return std::unexpected(ring.error());
  remember(**ring, {at.root, at.rel, std::move(revision), std::move(*bytes), std::move(*map)});
  return reply;
}

std::expected<std::string, std::string> save_document(Writer& writer, const model::Item& at,
                                                      std::string_view revision,
                                                      const std::vector<model::Edit>& edits) {
  struct Target {
    fs::path path;
    outline_store::RootContext root;
  };
  auto target = with_workspace(writer, [&](const library::Workspace& workspace) -> std::expected<Target, std::string> {
    auto path = library::resolve_item(workspace, at);
    if (!path) return std::unexpected(path.error());
    auto root = library::root_context(workspace, at.root);
    if (!root) return std::unexpected(root.error());
    return Target{std::move(*path), std::move(*root)};
  });
  if (!target) return std::unexpected(target.error());

  // Held through the write, so two saves never interleave.
  auto ring = writer.recent.lock();
  if (!ring) return std::unexpected(ring.error());
  RecentDocument* entry = find_entry(**ring, at, revision);
  if (entry == nullptr) return std::unexpected(std::string(files::conflict));
  auto edited = offsets::apply_edits(entry->offsets, entry->bytes, edits);
  if (!edited) return std::unexpected(edited.error());
  // The root's lock keeps a move or a trashing of the document (or of a
  // folder above it), in this process or another, from running across the
  // write: the edit lands either before the document leaves or not at all.
  auto root_lock = library::lock_root(target->root);
  if (!root_lock) return std::unexpected(root_lock.error());
  platform::remove_leftovers(target->path.parent_path(), platform::Place::writers_folder);
  auto written = files::write_file_if_unchanged(target->path, revision, edited->bytes);
  if (!written) return std::unexpected(written.error());

  entry->bytes = std::move(edited->bytes);
  entry->offsets = std::move(edited->map);
  entry->revision = *written;
  return written;
}

Reply run_read_document(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument>(arguments, "read_document", {"at"});
  if (!decoded) return error_reply(decoded.error());
  return bytes_or_error(read_document(app.writer, std::get<0>(*decoded)));
}

Reply run_save_document(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument, StringArgument, json::ListOf<json::RecordOf<model::Edit>>>(
      arguments, "save_document", {"at", "revision", "edits"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [at, revision, edits] = *decoded;
  auto saved = save_document(app.writer, at, revision, edits);
  if (!saved) return error_reply(saved.error());
  return json_or_error(json::write_text<json::String>(*saved, json::Style::compact));
}

}  // namespace penwick::ipc
