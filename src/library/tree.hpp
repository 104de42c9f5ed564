// The library tree as the interface shows it: every root with its folders and
// documents in the writer's order, and a title for each document. The disk is
// read afresh for every tree; only titles come from the workspace's cache
// while a document keeps its length and last-write time.
//
// Runs while the caller holds the workspace lock.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/names.hpp"
#include "library/workspace.hpp"
#include "model/workspace.hpp"
#include "platform/folders.hpp"

namespace penwick::library {

// An entry of a folder listing that passed the filter. Its path, the
// folder's joined with the name, is made only where it is used: a library of
// thousands of chapters would otherwise build a path for every one.
struct ListedEntry {
  std::string name;
  bool folder = false;
};

// Child name -> index in its folder's order list; of a name listed twice the
// last occurrence counts.
using PositionMap = std::unordered_map<std::string, std::size_t>;

// The positions of the folder's listed `entries` that its order list names:
// the list may name far more than the folder holds, so only they are kept.
[[nodiscard]] PositionMap position_map(const OrderLists& order, std::string_view folder_rel,
                                       std::span<const ListedEntry> entries);

// Whether `a` comes before `b`: listed names by their position, before every
// unlisted one; then folders before documents; then names by their bytes
// (a prefix first).
[[nodiscard]] bool sibling_order(const ListedEntry& a, const ListedEntry& b, const PositionMap& positions);

struct ListedName {
  bool document = false;
  std::string name;
};

// What a folder listing shows: none for a name that is not UTF-8 or begins
// with ".", for a link, for anything that is neither a file nor a folder (a
// FIFO or device would hang whoever opens it), and for a file that is not a
// document by its extension.
[[nodiscard]] std::optional<ListedName> filter_listed_entry(const platform::FolderEntry& entry);

// The first non-blank line of the document with a leading "## " or "# "
// dropped, at most 96 characters; "" when the file cannot be opened or read,
// is not UTF-8 up to that line's end, or has no such line. Reads only up to
// that line, and never more than the first 64 KiB: a line that goes on past
// them gives its title from what was read (its later bytes unchecked), and
// blank lines that fill them give "".
[[nodiscard]] std::string document_title(const fs::path& document);

// What a walk gives each document node: its title, through the workspace's
// cache, or none ("") for callers that need only the documents and their
// order. Without titles no document is opened or even examined, which over
// a library of thousands of chapters is most of the walk.
enum class Titles { read, none };

// Appends the nodes of the folder `rel` below `root` and of everything below
// it, each folder directly followed by its contents, and refreshes the title
// cache. A folder that cannot be listed, or, while titles are read, a
// document whose metadata cannot be read ends the walk with the I/O error
// text.
[[nodiscard]] std::expected<void, std::string> walk_folder(Workspace& workspace, const fs::path& root,
                                                           std::string_view rel, const OrderLists& order,
                                                           std::vector<model::Node>& nodes,
                                                           Titles titles = Titles::read);

// The tree of the one root `id`, as `workspace_tree` gives it: a search of
// one root reads no other root's manifest. "UNKNOWN_ROOT" for an id that
// names no root.
[[nodiscard]] std::expected<model::Root, std::string> root_tree(Workspace& workspace, std::string_view id,
                                                                Titles titles = Titles::read);

// The library root, then every mount in stored order. A root that is recorded
// unreachable or cannot be listed is offline; a root whose manifest cannot be
// read gets the manifest's error as its warning and the default order, one
// whose manifest is full ("MANIFEST_FULL") that code as its warning. Fails
// only with the error of a walk inside a listed root (or of its root context).
[[nodiscard]] std::expected<model::Tree, std::string> workspace_tree(Workspace& workspace,
                                                                     Titles titles = Titles::read);

}  // namespace penwick::library
