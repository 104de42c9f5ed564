// A root's ideas: the `notes` list of its manifest, changed one idea at a
// time by the `note` operation of `mutate`.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "library/workspace.hpp"

namespace penwick::library {

// The idea at the given index is gone or no longer the one the writer saw.
inline constexpr std::string_view idea_changed = "IDEA_CHANGED";

// One change of the ideas: without `index`, `text` is appended (nothing when
// there is no text); with it, the idea at `index` becomes `text`, or is
// removed when there is no text, provided it still equals `expected` (none:
// not compared).
struct IdeaEdit {
  std::optional<std::size_t> index;
  std::optional<std::string> text;
  std::optional<std::string> expected;
};

// Makes `edit` in the ideas of the root `root_id`. An index past the end or a
// differing idea gives `idea_changed` and nothing is written. The manifest is
// saved against the revision it was loaded with, also when nothing changed.
// Errors: those of `root_context`, `load_manifest` and `save_manifest`. Runs
// under the workspace lock.
[[nodiscard]] std::expected<void, std::string> edit_ideas(const Workspace& workspace, std::string_view root_id,
                                                          const IdeaEdit& edit);

}  // namespace penwick::library
