// The library tree. Sections: the entry filter and the sibling order; document
// titles; the walk of one root; the whole tree.
#include "library/tree.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "outline_store/manifest_store.hpp"
#include "platform/file_system.hpp"
#include "platform/metadata.hpp"
#include "text/utf8.hpp"

namespace penwick::library {
namespace {

constexpr std::size_t unlisted = std::numeric_limits<std::size_t>::max();
constexpr std::size_t title_characters = 96;
// A title never needs more than a document's first lines: one without line
// ends (a huge file, or no manuscript at all) is read no further than this.
constexpr std::size_t most_title_prefix_bytes = 64 << 10;
std::size_t position_of(const ListedEntry& entry, const PositionMap& positions) {
  const auto found = positions.find(entry.name);
  return found == positions.end() ? unlisted : found->second;
}

}  // namespace

// ---- The entry filter and the sibling order ----

PositionMap position_map(const OrderLists& order, std::string_view folder_rel, std::span<const ListedEntry> entries) {
  PositionMap positions;
  const auto list = order.find(std::string(folder_rel));
  if (list == order.end()) return positions;
  for (const ListedEntry& entry : entries) positions.emplace(entry.name, unlisted);
  for (std::size_t index = 0; index < list->second.size(); ++index) {
    if (auto found = positions.find(list->second[index]); found != positions.end()) found->second = index;
  }
  std::erase_if(positions, [](const auto& position) { return position.second == unlisted; });
  return positions;
}

bool sibling_order(const ListedEntry& a, const ListedEntry& b, const PositionMap& positions) {
  if (!positions.empty()) {
    const std::size_t a_position = position_of(a, positions);
    const std::size_t b_position = position_of(b, positions);
    if (a_position != b_position) return a_position < b_position;
  }
  if (a.folder != b.folder) return a.folder;
  // std::string compares as unsigned bytes, a prefix first.
  return a.name < b.name;
}

std::optional<ListedName> filter_listed_entry(const platform::FolderEntry& entry) {
  if (text::validate_utf8(entry.name)) return std::nullopt;
  if (entry.kind == platform::EntryKind::link || entry.name.starts_with('.')) return std::nullopt;
  if (entry.kind == platform::EntryKind::folder) return ListedName{.document = false, .name = entry.name};
  if (entry.kind != platform::EntryKind::regular || !is_document_file(entry.name)) return std::nullopt;
  return ListedName{.document = true, .name = entry.name};
}

// ---- Document titles ----

namespace {

// The title a line gives: none for a blank line (read on), "" for a line that
// is not UTF-8 (stop without a title), else the heading text.
std::optional<std::string> title_of_line(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (text::validate_utf8(line)) return std::string();
  while (line.starts_with(text::byte_order_mark)) line.remove_prefix(text::byte_order_mark.size());
  line = text::trim_white_space(line);
  if (line.empty()) return std::nullopt;
  if (line.starts_with("## ")) {
    line.remove_prefix(3);
  } else if (line.starts_with("# ")) {
    line.remove_prefix(2);
  }
  return std::string(text::first_code_points(text::trim_white_space(line), title_characters));
}

// `bytes` without a last character that they hold only the first bytes of.
std::string_view without_cut_character(std::string_view bytes) {
  auto fault = text::validate_utf8(bytes);
  if (fault && !fault->error_length) bytes = bytes.substr(0, fault->valid_up_to);
  return bytes;
}

}  // namespace

std::string document_title(const fs::path& document) {
  std::string line;
  std::optional<std::string> title;
  std::size_t read = 0;
  bool cut = false;
  // Titles come from the first non-blank line, so small chunks suffice.
  constexpr std::size_t chunk_size = 4096;
  auto reading = platform::read_file_in_chunks(document, chunk_size, [&](std::string_view chunk) {
    read += chunk.size();
    for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos;) {
      line.append(chunk.substr(0, end));
      chunk.remove_prefix(end + 1);
      title = title_of_line(line);
      if (title) return false;
      line.clear();
    }
    line.append(chunk);
    cut = read >= most_title_prefix_bytes;
    return !cut;
  });
  if (!reading) return std::string();
  // A last line without a line end is a line too; one cut by the bound loses
  // the character the cut went through.
  if (!title) title = title_of_line(cut ? without_cut_character(line) : std::string_view(line));
  return title.value_or(std::string());
}

// ---- The walk of one root ----

namespace {

// The title from the cache while the document keeps its length and
// last-write time; else read afresh and cached.
std::expected<std::string, std::string> cached_title(Workspace& workspace, const fs::path& document) {
  auto metadata = platform::file_metadata(document);
  if (!metadata) return std::unexpected(metadata.error());
  TitleEntry& entry = workspace.titles[document];
  if (entry.modified != metadata->modified || entry.size != metadata->size) {
    entry = TitleEntry{.size = metadata->size, .modified = metadata->modified, .title = document_title(document)};
  }
  return entry.title;
}

// The entries a folder's node list shows, in their order. Unlike the general
// filter, the tree also leaves out names holding "\" or ":", which no rel may
// hold.
std::vector<ListedEntry> ordered_entries(std::vector<platform::FolderEntry> listing, const OrderLists& order,
                                         std::string_view rel) {
  std::vector<ListedEntry> entries;
  entries.reserve(listing.size());
  for (const platform::FolderEntry& listed : listing) {
    auto shown = filter_listed_entry(listed);
    if (!shown || shown->name.find_first_of("\\:") != std::string::npos) continue;
    entries.push_back({.name = std::move(shown->name), .folder = !shown->document});
  }
  const PositionMap positions = position_map(order, rel, entries);
  std::ranges::stable_sort(entries, [&](const ListedEntry& a, const ListedEntry& b) {
    return sibling_order(a, b, positions);
  });
  return entries;
}

// One walk: the workspace, the root's order lists, whether titles are read,
// and the nodes being appended.
struct Walk {
  Workspace& workspace;
  const OrderLists& order;
  Titles titles;
  std::vector<model::Node>& nodes;
};

std::expected<void, std::string> walk_listing(Walk& walk, const fs::path& folder, std::string_view rel,
                                              std::vector<platform::FolderEntry> listing);

std::expected<void, std::string> walk_at(Walk& walk, const fs::path& folder, std::string_view rel) {
  auto listing = platform::list_folder(folder);
  if (!listing) return std::unexpected(listing.error());
  return walk_listing(walk, folder, rel, std::move(*listing));
}

std::expected<void, std::string> walk_listing(Walk& walk, const fs::path& folder, std::string_view rel,
                                              std::vector<platform::FolderEntry> listing) {
  for (ListedEntry& entry : ordered_entries(std::move(listing), walk.order, rel)) {
    std::string entry_rel = join_rel(rel, entry.name);
    if (!entry.folder) {
      std::string title;
      if (walk.titles == Titles::read) {
        auto cached = cached_title(walk.workspace, folder / entry.name);
        if (!cached) return std::unexpected(cached.error());
        title = std::move(*cached);
      }
      walk.nodes.push_back({.rel = std::move(entry_rel), .title = std::move(title), .folder = false});
      continue;
    }
    const fs::path sub_folder = folder / entry.name;
    walk.nodes.push_back({.rel = entry_rel, .title = std::move(entry.name), .folder = true});
    if (auto walked = walk_at(walk, sub_folder, entry_rel); !walked) return walked;
  }
  return {};
}

}  // namespace

std::expected<void, std::string> walk_folder(Workspace& workspace, const fs::path& root, std::string_view rel,
                                             const OrderLists& order, std::vector<model::Node>& nodes, Titles titles) {
  Walk walk{workspace, order, titles, nodes};
  return walk_at(walk, rel.empty() ? root : root / rel, rel);
}

// ---- The whole tree ----

namespace {

std::expected<model::Root, std::string> tree_root(Workspace& workspace, std::string_view id,
                                                  const fs::path& stored_path, bool peer, Titles titles) {
  model::Root root{.id = std::string(id), .path = stored_path, .managed = id == managed_root, .peer = peer};
  auto folder = root_path(workspace, id);
  if (!folder) return root;
  auto listing = platform::list_folder(*folder);
  if (!listing) return root;
  auto context = root_context(workspace, id);
  if (!context) return std::unexpected(context.error());
  OrderLists order;
  if (auto materials = outline_store::load_manifest(*context)) {
    order = std::move(materials->manifest.order);
    // Read and shown, but the writer must learn why nothing more can be
    // added before a step is refused.
    if (outline_store::manifest_is_full(*context)) root.warning = std::string(outline_store::manifest_full);
  } else {
    root.warning = std::move(materials.error());
  }
  Walk walk{workspace, order, titles, root.nodes};
  auto walked = walk_listing(walk, *folder, "", std::move(*listing));
  if (!walked) return std::unexpected(walked.error());
  root.online = true;
  return root;
}

}  // namespace

std::expected<model::Root, std::string> root_tree(Workspace& workspace, std::string_view id, Titles titles) {
  if (id == managed_root) return tree_root(workspace, managed_root, workspace.settings.managed, false, titles);
  for (const model::Mount& mount : workspace.settings.external) {
    if (mount.id == id) return tree_root(workspace, mount.id, mount.path, mount.peer, titles);
  }
  return std::unexpected(std::string(unknown_root));
}

std::expected<model::Tree, std::string> workspace_tree(Workspace& workspace, Titles titles) {
  model::Tree tree;
  auto library = tree_root(workspace, managed_root, workspace.settings.managed, false, titles);
  if (!library) return std::unexpected(library.error());
  tree.roots.push_back(std::move(*library));
  for (const model::Mount& mount : workspace.settings.external) {
    auto root = tree_root(workspace, mount.id, mount.path, mount.peer, titles);
    if (!root) return std::unexpected(root.error());
    tree.roots.push_back(std::move(*root));
  }
  return tree;
}

}  // namespace penwick::library
