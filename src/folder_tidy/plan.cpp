// The first phase of a folder tidy: the plan against the library tree, each
// document against its revision, the edits against the rule that a tidy only
// replaces numbers by numbers, and every change made in memory. The disk is
// only read here.
#include <algorithm>
#include <cstdint>

#include "files/files.hpp"
#include "folder_tidy/steps.hpp"
#include "library/names.hpp"
#include "library/order_tags.hpp"
#include "library/tree.hpp"
#include "offsets/offsets.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/file_system.hpp"
#include "text/revision.hpp"

namespace penwick::folder_tidy {
namespace {

std::unexpected<std::string> conflict() { return std::unexpected(std::string(files::conflict)); }

std::expected<void, std::string> ensure_folder(const fs::path& path) {
  auto kind = platform::entry_kind(path, platform::Links::follow);
  if (!kind || *kind != platform::EntryKind::folder) return std::unexpected(std::string(library::not_folder));
  return {};
}

// Strictly below the folder `folder_rel` ("" is the root).
bool lies_below(std::string_view rel, std::string_view folder_rel) {
  return folder_rel.empty() || (rel.size() > folder_rel.size() && library::in_subtree(rel, folder_rel));
}

// The plan must name the folder's documents, and only those, in the order of
// the tree the writer sees.
std::expected<void, std::string> match_tree(library::Workspace& workspace, const model::Item& folder,
                                            std::span<const model::Chapter> chapters) {
  auto tree = library::workspace_tree(workspace);
  if (!tree) return std::unexpected(tree.error());
  const auto root = std::ranges::find(tree->roots, folder.root, &model::Root::id);
  if (root == tree->roots.end()) return std::unexpected(std::string(library::unknown_root));
  std::size_t matched = 0;
  for (const model::Node& node : root->nodes) {
    if (node.folder || !lies_below(node.rel, folder.rel)) continue;
    if (matched == chapters.size() || chapters[matched].at.rel != node.rel) return conflict();
    ++matched;
  }
  if (matched != chapters.size()) return conflict();
  return {};
}

bool is_digit_run(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

std::expected<void, std::string> check_edits(std::span<const model::Edit> edits) {
  for (const model::Edit& edit : edits) {
    if (edit.from >= edit.to || !is_digit_run(edit.text)) return std::unexpected(std::string(invalid_edits));
  }
  return {};
}

// Reads the chapter's document and applies its edits; none for a chapter
// without edits, whose document is neither backed up nor written.
std::expected<std::optional<TidyFile>, std::string> edit_document(const library::Workspace& workspace,
                                                                  std::string_view folder_root,
                                                                  const model::Chapter& chapter) {
  if (chapter.at.root != folder_root) return conflict();
  auto path = library::resolve_item(workspace, chapter.at);
  if (!path) return std::unexpected(path.error());
  auto bytes = files::read_text_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  std::string before = text::content_revision(*bytes);
  if (before != chapter.revision) return conflict();
  if (chapter.edits.empty()) return std::nullopt;

  auto read_only = platform::is_read_only(*path);
  if (!read_only) return std::unexpected(read_only.error());
  if (*read_only) return std::unexpected(std::string(files::read_only));
  if (auto checked = check_edits(chapter.edits); !checked) return std::unexpected(checked.error());
  auto map = offsets::offset_map(*bytes);
  if (!map) return std::unexpected(map.error());
  auto edited = offsets::apply_edits(*map, *bytes, chapter.edits);
  if (!edited) return std::unexpected(edited.error());

  std::string after = text::content_revision(edited->bytes);
  return TidyFile{.path = std::move(*path),
                  .rel = chapter.at.rel,
                  .old_bytes = std::move(*bytes),
                  .new_bytes = std::move(edited->bytes),
                  .before = std::move(before),
                  .after = std::move(after)};
}

// Where an editor position of the old text lies in the new one. A position
// strictly inside a replaced number moves to the number's start; past an
// edit, it shifts by the edit's change of length. Edit texts are ASCII, so
// their length in editor units is their byte count.
std::size_t moved_position(std::size_t position, std::span<const model::Edit> edits) {
  std::int64_t shift = 0;
  for (const model::Edit& edit : edits) {
    if (edit.from >= position) break;
    if (position < edit.to) return static_cast<std::size_t>(static_cast<std::int64_t>(edit.from) + shift);
    shift += static_cast<std::int64_t>(edit.text.size()) - static_cast<std::int64_t>(edit.to - edit.from);
  }
  return static_cast<std::size_t>(static_cast<std::int64_t>(position) + shift);
}

// Moves the document's style ranges along the edits when its typesetting
// record belongs to the content the edits were planned on; a record of
// another revision is left as it is. Answers whether the manifest changed.
bool follow_typesetting(model::Typography& typography, const model::Chapter& chapter, const TidyFile& file) {
  const auto found = typography.find(chapter.at.rel);
  if (found == typography.end() || found->second.revision != chapter.revision) return false;
  model::Stored& stored = found->second;
  for (auto& [kind, bands] : stored.styles) {
    for (model::Band& band : bands) {
      band.from = moved_position(band.from, chapter.edits);
      band.to = moved_position(band.to, chapter.edits);
    }
    std::erase_if(bands, [](const model::Band& band) { return band.from >= band.to; });
  }
  stored.revision = file.after;
  return true;
}

}  // namespace

std::expected<TidyPlan, std::string> plan_tidy(library::Workspace& workspace, const model::Item& folder,
                                               std::span<const model::Chapter> chapters) {
  auto folder_path = library::resolve_item(workspace, folder);
  if (!folder_path) return std::unexpected(folder_path.error());
  if (auto checked = ensure_folder(*folder_path); !checked) return std::unexpected(checked.error());
  if (auto matched = match_tree(workspace, folder, chapters); !matched) return std::unexpected(matched.error());
  auto root = library::root_context(workspace, folder.root);
  if (!root) return std::unexpected(root.error());
  auto materials = outline_store::load_manifest(*root);
  if (!materials) return std::unexpected(materials.error());

  TidyPlan plan{.root = std::move(*root), .materials = std::move(*materials)};
  for (const model::Chapter& chapter : chapters) {
    auto file = edit_document(workspace, folder.root, chapter);
    if (!file) return std::unexpected(file.error());
    if (!*file) continue;
    if (follow_typesetting(plan.materials.manifest.typography, chapter, **file)) plan.manifest_changed = true;
    plan.files.push_back(std::move(**file));
  }
  return plan;
}

}  // namespace penwick::folder_tidy
