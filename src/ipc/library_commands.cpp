#include "ipc/library_commands.hpp"

#include <optional>
#include <variant>

#include "entries/entries.hpp"
#include "entries/split.hpp"
#include "entries/welcome.hpp"
#include "ipc/arguments.hpp"
#include "library/mounts.hpp"
#include "library/notes.hpp"
#include "library/order_tags.hpp"
#include "library/tree.hpp"
#include "model/manifest.hpp"
#include "trash/trash.hpp"

namespace penwick::ipc {
namespace {

using Selection = std::optional<model::Item>;
using Performed = std::expected<Selection, std::string>;

Performed selecting(std::expected<model::Item, std::string> item) {
  if (!item) return std::unexpected(item.error());
  return Selection(std::move(*item));
}

Performed selecting(std::expected<std::optional<model::Item>, std::string> item) {
  if (!item) return std::unexpected(item.error());
  return std::move(*item);
}

Performed selecting_nothing(std::expected<void, std::string> done) {
  if (!done) return std::unexpected(done.error());
  return Selection();
}

// The store operation of each kind, and what it selects.
struct Perform {
  library::Workspace& workspace;

  Performed operator()(const model::Change::Welcome& c) const { return selecting(entries::apply_welcome(workspace, c)); }
  Performed operator()(const model::Change::NewPeer& c) const { return selecting(library::apply_new_peer(workspace, c)); }
  Performed operator()(const model::Change::RenamePeer& c) const {
    return selecting(library::apply_rename_peer(workspace, c));
  }
  Performed operator()(const model::Change::NewDocument& c) const {
    return selecting(entries::apply_new_document(workspace, c));
  }
  Performed operator()(const model::Change::NewFolder& c) const {
    return selecting(entries::apply_new_folder(workspace, c));
  }
  Performed operator()(const model::Change::Rename& c) const { return selecting(entries::apply_rename(workspace, c)); }
  Performed operator()(const model::Change::Move& c) const { return selecting(entries::apply_move(workspace, c)); }
  Performed operator()(const model::Change::Trash& c) const {
    return selecting_nothing(trash::move_to_trash(workspace, c.at));
  }
  Performed operator()(const model::Change::Restore& c) const {
    return selecting(trash::restore_from_trash(workspace, c.root, c.key));
  }
  Performed operator()(const model::Change::PurgeTrash& c) const {
    return selecting_nothing(trash::apply_purge_trash(workspace, c));
  }
  Performed operator()(const model::Change::Unmount& c) const {
    return selecting_nothing(library::apply_unmount(workspace, c));
  }
  Performed operator()(const model::Change::Split& c) const { return selecting(entries::apply_split(workspace, c)); }
  Performed operator()(const model::Change::CopyDraft& c) const {
    return selecting(entries::apply_copy_draft(workspace, c));
  }
  Performed operator()(const model::Change::Note& c) const { return selecting_nothing(library::apply_note(workspace, c)); }
  Performed operator()(const model::Change::Tag& c) const { return selecting_nothing(library::apply_tag(workspace, c)); }
};

Reply outcome_reply(std::expected<model::Outcome, std::string> outcome) {
  if (!outcome) return error_reply(outcome.error());
  return json_or_error(model::write_outcome(*outcome));
}

}  // namespace

std::expected<model::Outcome, std::string> apply_change(Writer& writer, const model::Change& change) {
  return with_workspace(writer, [&](library::Workspace& workspace) -> std::expected<model::Outcome, std::string> {
    auto selection = std::visit(Perform{workspace}, change.payload);
    if (!selection) return std::unexpected(selection.error());
    auto tree = library::workspace_tree(workspace);
    if (!tree) return std::unexpected(tree.error());
    return model::Outcome{std::move(*tree), std::move(*selection)};
  });
}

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
  auto page = with_workspace(app.writer, [&](const library::Workspace& workspace) -> std::expected<model::TrashPage, std::string> {
    auto context = library::root_context(workspace, root);
    if (!context) return std::unexpected(context.error());
    return trash::preview_trash_entry(*context, key, offset);
  });
  if (!page) return error_reply(page.error());
  return json_or_error(model::write_trash_page(*page));
}

Reply run_mutate(App& app, const json::Value& arguments) {
  auto change = model::change_arg(arguments);
  if (!change) return error_reply(change.error());
  return outcome_reply(apply_change(app.writer, *change));
}

}  // namespace penwick::ipc
