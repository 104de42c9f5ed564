#include "library/notes.hpp"

#include <utility>

#include "library/order_tags.hpp"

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

std::expected<void, std::string> apply_note(const Workspace& workspace, const model::Change::Note& change) {
  auto root = root_context(workspace, change.root);
  if (!root) return std::unexpected(root.error());
  return update_manifest(*root, [&](model::Manifest& manifest) { return change_ideas(manifest.notes, change); });
}

}  // namespace penwick::library
