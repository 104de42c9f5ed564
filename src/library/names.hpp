// Names and relative paths of library content: the rules that keep a rel or a
// typed name inside its root and usable on disk, building and splitting rels,
// free names, file names made from titles, the document test, copying a tree
// that holds no links, the rename that never replaces, and placing a name in
// a folder's order list.
//
// Nothing here takes a lock: the library operations that call these hold the
// workspace lock. Against other programs `unique_name` and
// `rename_no_clobber` test and then act.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/codes.hpp"
#include "model/manifest.hpp"

namespace penwick::library {

namespace fs = std::filesystem;

inline constexpr std::string_view invalid_name = "INVALID_NAME";
inline constexpr std::string_view unsupported_link = "UNSUPPORTED_LINK";
inline constexpr std::string_view name_exists = "NAME_EXISTS";
// An entry that must be a folder is not one.
inline constexpr std::string_view not_folder = "NOT_FOLDER";
// The operation cannot act on a root itself.
inline constexpr std::string_view root_operation = "ROOT_OPERATION";

inline constexpr std::size_t max_name_bytes = 200;
inline constexpr std::string_view untitled_stem = "无题";

// A manifest's order lists: folder rel ("" for the root) -> entry names in
// display order.
using OrderLists = model::OrderLists;

// A rel is "/"-separated segments, each non-empty, not beginning with ".",
// without "\", ":" or control characters (U+0000-U+001F, U+007F-U+009F); the
// empty rel is the root. Anything else, bytes that are not UTF-8 included,
// gives `errors::invalid_path`. Whether the rel passes through a link is
// decided when it is resolved against its root, not here.
[[nodiscard]] std::expected<void, std::string> validate_rel(std::string_view rel);

// The name trimmed of Unicode white space, or `errors::invalid_path` (what
// `validate_rel` refuses), or `invalid_name` (empty, holds "/", or more than
// `max_name_bytes` bytes). Callers go on with the trimmed name.
[[nodiscard]] std::expected<std::string, std::string> validate_name(std::string_view name);

[[nodiscard]] std::string join_rel(std::string_view parent, std::string_view name);
// The last segment; the whole rel when it has no "/".
[[nodiscard]] std::string rel_name(std::string_view rel);
// Everything before the last "/"; the empty rel when it has no "/".
[[nodiscard]] std::string rel_parent(std::string_view rel);

// A file name taken apart at its last ".": a leading "." belongs to the stem
// (".md" has no extension), and so does the whole of "..". "a." has an empty
// extension.
struct NameParts {
  std::string_view stem;
  std::optional<std::string_view> extension;
};
[[nodiscard]] NameParts split_name(std::string_view name);

enum class EntryType { file, folder };

// `name` when nothing exists at folder/name (a dangling link exists; an entry
// that cannot be looked at counts as free), else the first free of "stem 2.ext",
// "stem 3.ext", ... A folder's whole name is its stem.
[[nodiscard]] std::string unique_name(const fs::path& folder, std::string_view name, EntryType type);

// A file-name stem made from any title: control characters and / \ : * ? " < > |
// become blanks, the first 52 characters remain, white space and "." are
// trimmed from both ends, and nothing left gives `untitled_stem`. Bytes that
// are not UTF-8 become U+FFFD.
[[nodiscard]] std::string safe_file_stem(std::string_view title);

// Whether the last component's extension (as `split_name` finds it) is
// `extension`, ASCII letters compared in any case.
[[nodiscard]] bool has_extension(const fs::path& path, std::string_view extension);

// By the last component's extension only: "md", "markdown" or "txt" in any
// ASCII letter case.
[[nodiscard]] bool is_document_file(const fs::path& path);

// Copies a file or a folder tree to `destination`, which must not exist,
// every entry included (hidden ones and names that are not UTF-8 too).
// Refuses a link or anything that is neither a file nor a folder with
// `unsupported_link`; a copied file whose bytes differ from its source read
// again afterwards gives files::conflict; other failures the I/O error text.
// The first failure ends the copy and what was copied so far stays: callers
// copy into a staging folder and remove it.
[[nodiscard]] std::expected<void, std::string> copy_tree(const fs::path& source, const fs::path& destination);

// Renames `from` to `to` only when nothing is there: `name_exists` when
// anything, even a dangling link, is at `to` (nothing moved then); else the
// I/O error text.
[[nodiscard]] std::expected<void, std::string> rename_no_clobber(const fs::path& from, const fs::path& to);

// Where an entry goes in a folder's order list: the folder on disk and its
// rel, the entry's name in it, and the sibling it goes in front of.
struct Placement {
  fs::path folder;
  std::string_view folder_rel;
  std::string_view name;
  std::optional<std::string_view> before;
};

// The rel the placed entry has: `name` in `folder_rel`.
[[nodiscard]] std::string placed_rel(const Placement& placement);

// Puts the name into the order list of the folder (created when missing):
// the list is first completed with what is on disk in the folder (folders,
// then documents, each by name bytes; hidden names, links, special files and
// names that are not UTF-8 left out; an unreadable folder adds nothing), then
// every copy of the name goes and it is inserted in front of `before`, or at
// the end when `before` is absent or not in the list. Changes memory only.
void place_in_order(OrderLists& order, const Placement& placement);

}  // namespace penwick::library
