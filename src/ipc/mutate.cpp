/*
 * Performs every library change for the mutate command. run_mutate decodes a model::Change, and
 * apply_change takes the workspace lock and visits its payload with Perform, whose overload for
 * each change kind calls one store operation and turns its result into an optional entry to select
 * through the selecting helpers. outcome_after_change then rebuilds the tree under the same lock
 * and pairs it with that selection; attach_folder in the folder commands uses it the same way.
 */
#include "ipc/mutate.hpp"

#include <optional>
#include <variant>

#include "entries/entries.hpp"
#include "entries/split.hpp"
#include "entries/welcome.hpp"
#include "library/mounts.hpp"
#include "library/notes.hpp"
#include "library/order_tags.hpp"
#include "library/tree.hpp"
#include "trash/trash.hpp"

namespace penwick::ipc {
namespace {

using Selection = std::optional<model::Item>;
using Performed = std::expected<Selection, std::string>;

// The selecting overloads fold the store's three result shapes (an item, an optional item, or
// nothing) into one Performed, passing the error text through unchanged.
Performed selecting(std::expected<model::Item, std::string> item) {
  if (!item) return std::unexpected(item.error());
  return Selection(std::move(*item));
}

Performed selecting(std::expected<std::optional<model::Item>, std::string> item) {
  if (!item) return std::unexpected(item.error());
  return std::move(*item);
}

// For changes that leave nothing new to select; the tree is then answered with no selection.
Performed selecting_nothing(std::expected<void, std::string> done) {
  if (!done) return std::unexpected(done.error());
  return Selection();
}

// Chinese whenever en is false.
entries::Language language(bool en) { return en ? entries::Language::english : entries::Language::chinese; }

// The store operation of each kind, and what it selects.
struct Perform {
  // Borrowed from the with_workspace callback, so it is valid only while the lock is held.
  library::Workspace& workspace;

  Performed operator()(const model::Change::Welcome& c) const {
    return selecting(entries::ensure_welcome_letter(workspace, language(c.en)));
  }
  Performed operator()(const model::Change::NewPeer& c) const {
    return selecting(library::create_peer(workspace, c.name));
  }
  Performed operator()(const model::Change::RenamePeer& c) const {
    return selecting(library::rename_peer(workspace, c.root, c.name));
  }
  Performed operator()(const model::Change::NewDocument& c) const {
    // The untitled name follows the request's language flag.
    const std::string_view name = c.en ? entries::untitled_document_en : entries::untitled_document_zh;
    return selecting(entries::create_document(workspace, c.dir, name));
  }
  Performed operator()(const model::Change::NewFolder& c) const {
    // A folder is an entry created with no text, where an imported document passes its text.
    return selecting(entries::create_entry(workspace, c.dir, c.name, std::nullopt));
  }
  Performed operator()(const model::Change::Rename& c) const {
    return selecting(entries::rename_entry(workspace, c.at, c.name));
  }
  Performed operator()(const model::Change::Move& c) const {
    return selecting(entries::move_entry(workspace, c.at, c.to, std::nullopt, c.before));
  }
  Performed operator()(const model::Change::Trash& c) const {
    return selecting_nothing(trash::move_to_trash(workspace, c.at));
  }
  Performed operator()(const model::Change::Restore& c) const {
    return selecting(trash::restore_from_trash(workspace, c.root, c.key));
  }
  Performed operator()(const model::Change::PurgeTrash& c) const {
    // The manifest revision the request names is passed on with the keys, the one the materials
    // command answers for a purge to name.
    return selecting_nothing(trash::purge_trash(workspace, c.root, c.keys, c.revision));
  }
  Performed operator()(const model::Change::Unmount& c) const {
    return selecting_nothing(library::unmount_root(workspace, c.root));
  }
  Performed operator()(const model::Change::Split& c) const {
    return selecting(entries::split_entry(workspace, c.at, c.revision, c.parts, c.dir));
  }
  Performed operator()(const model::Change::CopyDraft& c) const {
    return selecting(entries::create_draft(workspace, c.dir, c.name, c.text));
  }
  Performed operator()(const model::Change::Note& c) const {
    return selecting_nothing(library::edit_ideas(workspace, c.root, {c.index, c.text, c.expected}));
  }
  Performed operator()(const model::Change::Tag& c) const {
    const library::TagChange change = c.remove ? library::TagChange::remove : library::TagChange::add;
    return selecting_nothing(library::tag_entry(workspace, c.at, c.tag, change));
  }
};

}  // namespace

std::expected<model::Outcome, std::string> outcome_after_change(library::Workspace& workspace,
                                                                std::optional<model::Item> selection) {
  auto tree = library::workspace_tree(workspace);
  if (!tree) return std::unexpected(tree.error());
  return model::Outcome{std::move(*tree), std::move(selection)};
}

std::expected<model::Outcome, std::string> apply_change(Writer& writer, const model::Change& change) {
  return with_workspace(writer, [&](library::Workspace& workspace) -> std::expected<model::Outcome, std::string> {
    // The change and the tree rebuild run under one lock, so no other command sees the library
    // between them.
    auto selection = std::visit(Perform{workspace}, change.payload);
    if (!selection) return std::unexpected(selection.error());
    return outcome_after_change(workspace, std::move(*selection));
  });
}

Reply run_mutate(App& app, const json::Value& arguments) {
  // A payload that does not decode into a known change is answered before the workspace lock is
  // taken.
  auto change = model::change_arg(arguments);
  if (!change) return error_reply(change.error());
  auto outcome = apply_change(app.writer, *change);
  if (!outcome) return error_reply(outcome.error());
  return json_or_error(model::write_outcome(*outcome));
}

}  // namespace penwick::ipc
