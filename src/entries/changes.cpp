// The `mutate` kinds that create, rename and move entries: what each passes
// to the operations of this module.
#include "entries/entries.hpp"
#include "library/names.hpp"
#include "platform/file_system.hpp"

namespace penwick::entries {

std::expected<model::Item, std::string> apply_new_document(const library::Workspace& workspace,
                                                           const model::Change::NewDocument& change) {
  return create_document(workspace, change.dir, change.en ? untitled_document_en : untitled_document_zh);
}

std::expected<model::Item, std::string> apply_new_folder(const library::Workspace& workspace,
                                                         const model::Change::NewFolder& change) {
  return create_entry(workspace, change.dir, change.name, std::nullopt);
}

std::expected<model::Item, std::string> apply_copy_draft(const library::Workspace& workspace,
                                                         const model::Change::CopyDraft& change) {
  return create_entry(workspace, change.dir, library::safe_file_stem(change.name) + ".md", change.text);
}

std::expected<model::Item, std::string> apply_rename(const library::Workspace& workspace,
                                                     const model::Change::Rename& change) {
  auto path = library::resolve_item(workspace, change.at);
  if (!path) return std::unexpected(path.error());
  auto kind = platform::entry_kind(*path, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());

  // The extension is judged on the name as it will be used, trimmed: "a.md "
  // must not become "a.md .md". A name that is not valid goes on unchanged,
  // so that `move_entry` refuses it in its own order of checks.
  auto valid = library::validate_name(change.name);
  std::string name = valid ? *valid : change.name;
  if (valid && *kind != platform::EntryKind::folder && !library::is_document_file(name)) name += ".md";

  const model::Item folder{change.at.root, library::rel_parent(change.at.rel)};
  return move_entry(workspace, change.at, folder, name, std::nullopt);
}

std::expected<model::Item, std::string> apply_move(const library::Workspace& workspace,
                                                   const model::Change::Move& change) {
  return move_entry(workspace, change.at, change.to, std::nullopt, change.before);
}

}  // namespace penwick::entries
