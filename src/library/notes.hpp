// A root's ideas: the `notes` list of its manifest, changed one idea at a
// time by the `note` operation of `mutate`.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "library/workspace.hpp"
#include "model/change.hpp"

namespace penwick::library {

// The idea at the given index is gone or no longer the one the writer saw.
inline constexpr std::string_view idea_changed = "IDEA_CHANGED";

// Appends `text` (no index), or replaces the idea at `index` by `text`, or
// removes it when there is no text, provided it still equals `expected` (no
// `expected`: not compared); an index past the end or a differing idea gives
// `idea_changed` and nothing is written. The manifest is saved against the
// revision it was loaded with, also when nothing changed. Errors: those of
// `root_context`, `load_manifest` and `save_manifest`. Runs under the
// workspace lock.
[[nodiscard]] std::expected<void, std::string> apply_note(const Workspace& workspace,
                                                          const model::Change::Note& change);

}  // namespace penwick::library
