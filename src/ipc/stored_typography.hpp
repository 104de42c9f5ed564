// The stored typesetting of a root, for the commands that lay out or export
// documents: read under the workspace lock, which is released before the
// caller works with it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "ipc/writer.hpp"
#include "model/manifest.hpp"

namespace penwick::ipc {

// The `typography` map of the root's manifest: the errors of loading the
// workspace, of `root_context` ("UNKNOWN_ROOT", "ACCESS") and of
// `load_manifest`. Take bands from its records only through
// `typography::usable_styles`.
[[nodiscard]] std::expected<model::Typography, std::string> read_root_typography(Writer& writer,
                                                                                 std::string_view root);

}  // namespace penwick::ipc
