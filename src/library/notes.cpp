#include "library/notes.hpp"

#include <utility>

#include "library/order_tags.hpp"

namespace penwick::library {
namespace {

// Changes the ideas in memory; `idea_changed` when the idea the writer saw
// is no longer there.
std::expected<void, std::string> edit_list(std::vector<std::string>& notes, const IdeaEdit& edit) {
  if (!edit.index) {
    if (edit.text) notes.push_back(*edit.text);
    return {};
  }
  const std::size_t index = *edit.index;
  if (index >= notes.size() || (edit.expected && notes[index] != *edit.expected)) {
    return std::unexpected(std::string(idea_changed));
  }
  if (edit.text) {
    notes[index] = *edit.text;
  } else {
    notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return {};
}

}  // namespace

std::expected<void, std::string> edit_ideas(const Workspace& workspace, std::string_view root_id,
                                            const IdeaEdit& edit) {
  auto root = root_context(workspace, root_id);
  if (!root) return std::unexpected(root.error());
  // A removal or a shorter idea never grows the manifest, so a full one lets
  // them through.
  return update_manifest(*root, outline_store::RecordChange::adds,
                         [&](model::Manifest& manifest) { return edit_list(manifest.notes, edit); });
}

}  // namespace penwick::library
