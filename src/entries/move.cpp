// Renaming, moving and reordering an entry inside its root; a move into
// another root is handed to `move_across_roots` after the shared checks.
#include "entries/entries.hpp"
#include "entries/folder_check.hpp"
#include "entries/locked_pair.hpp"
#include "library/names.hpp"
#include "library/order_tags.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "trash/trash.hpp"

namespace penwick::entries {
namespace {

// Whether `destination` is `source` or lies below it. The paths as given are
// what the writer sees; their canonical forms catch a link on the way (a
// library folder reached through a link, a mounted folder inside the
// library), through which a copy would otherwise run into itself.
std::expected<bool, std::string> lies_within(const fs::path& destination, const fs::path& source) {
  if (library::is_within(destination, source)) return true;
  auto canonical_destination = platform::canonical_path(destination);
  if (!canonical_destination) return std::unexpected(canonical_destination.error());
  auto canonical_source = platform::canonical_path(source);
  if (!canonical_source) return std::unexpected(canonical_source.error());
  return library::is_within(*canonical_destination, *canonical_source);
}

std::expected<void, std::string> check_destination(const fs::path& destination, const fs::path& source) {
  if (!is_folder(destination)) return std::unexpected(std::string(invalid_move));
  auto inside = lies_within(destination, source);
  if (!inside) return std::unexpected(inside.error());
  if (*inside) return std::unexpected(std::string(invalid_move));
  return {};
}

// A move killed in another process may have left an entry in two roots;
// settled before this move takes either twin somewhere else, where the twin
// left behind would no longer be recognised. Taken before this move's own
// locks, which the settling takes in its own order. What cannot be settled
// now stays for the next time and does not stop this move.
void settle_moves_of_every_root(const library::Workspace& workspace) {
  for (const std::string& id : library::root_ids(workspace)) (void)settle_interrupted_moves(workspace, id);
}

}  // namespace

std::expected<model::Item, std::string> move_entry(const library::Workspace& workspace, const model::Item& at,
                                                   const model::Item& to, std::optional<std::string_view> name,
                                                   std::optional<std::string_view> before) {
  if (at.rel.empty()) return std::unexpected(std::string(library::root_operation));
  settle_moves_of_every_root(workspace);
  auto places = lock_and_resolve(workspace, at, to);
  if (!places) return std::unexpected(places.error());
  const fs::path& source = places->source;
  const fs::path& destination = places->destination;
  if (auto checked = check_destination(destination, source); !checked) return std::unexpected(checked.error());

  const std::string own_name = library::rel_name(at.rel);
  auto valid_name = library::validate_name(name.value_or(own_name));
  if (!valid_name) return std::unexpected(valid_name.error());
  const fs::path target = destination / *valid_name;
  const std::string new_rel = library::join_rel(to.rel, *valid_name);

  if (at.root != to.root) return move_across_roots(workspace, at, to, new_rel, before);

  // The same name in the same folder only reorders: the disk stays as it is.
  const library::Moved moved = source == target ? library::Moved::in_place : library::Moved::elsewhere;
  if (moved == library::Moved::elsewhere) {
    if (auto renamed = library::rename_no_clobber(source, target); !renamed) {
      return std::unexpected(renamed.error());
    }
  }

  auto rekeyed = [&]() -> std::expected<void, std::string> {
    auto root = library::root_context(workspace, at.root);
    if (!root) return std::unexpected(root.error());
    return library::rekey_manifest_entries(*root, at.rel, moved, {destination, to.rel, *valid_name, before});
  }();
  if (!rekeyed) {
    // The manifest still describes the old place: put the entry back there.
    if (moved == library::Moved::elsewhere) {
      if (auto back = library::rename_no_clobber(target, source); !back) return std::unexpected(back.error());
    }
    return std::unexpected(rekeyed.error());
  }
  return model::Item{to.root, new_rel};
}

std::expected<model::Item, std::string> rename_entry(const library::Workspace& workspace, const model::Item& at,
                                                     std::string_view name) {
  auto path = library::resolve_item(workspace, at);
  if (!path) return std::unexpected(path.error());
  auto kind = platform::entry_kind(*path, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());

  // The extension is judged on the name as it will be used, trimmed: "a.md "
  // must not become "a.md .md". A name that is not valid goes on unchanged,
  // so that `move_entry` refuses it in its own order of checks.
  auto valid = library::validate_name(name);
  std::string used = valid ? *valid : std::string(name);
  if (valid && *kind != platform::EntryKind::folder && !library::is_document_file(used)) used += ".md";

  const model::Item folder{at.root, library::rel_parent(at.rel)};
  return move_entry(workspace, at, folder, used, std::nullopt);
}

}  // namespace penwick::entries
