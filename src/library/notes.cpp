#include "library/notes.hpp"

#include <utility>

#include "library/order_tags.hpp"
#include "library/tree.hpp"

namespace penwick::library {
namespace {

// Changes the ideas in memory; `idea_changed` when the idea the writer saw
// is no longer there.
std::expected<void, std::string> change_ideas(std::vector<std::string>& notes, const model::Change::Note& change) {
  if (!change.index) {
    if (change.text) notes.push_back(*change.text);
    return {};
  }
  const std::size_t index = *change.index;
  if (index >= notes.size() || (change.expected && notes[index] != *change.expected)) {
    return std::unexpected(std::string(idea_changed));
  }
  if (change.text) {
    notes[index] = *change.text;
  } else {
    notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return {};
}

}  // namespace

std::expected<model::Outcome, std::string> apply_note(Workspace& workspace, const model::Change::Note& change) {
  auto root = root_context(workspace, change.root);
  if (!root) return std::unexpected(root.error());
  auto saved = update_manifest(*root, [&](model::Manifest& manifest) { return change_ideas(manifest.notes, change); });
  if (!saved) return std::unexpected(saved.error());
  auto tree = workspace_tree(workspace);
  if (!tree) return std::unexpected(tree.error());
  return model::Outcome{std::move(*tree), std::nullopt};
}

}  // namespace penwick::library
