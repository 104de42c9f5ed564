// `materials`: what the ideas, tags and trash pages show of one root, with
// the manifest revision a purge must name.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"
#include "model/manifest.hpp"

namespace penwick::ipc {

// trash::load_materials under the workspace lock, held for the whole body so
// that no half-done library change is seen. Writes nothing: the trash is
// answered as the next trash operation will settle it.
[[nodiscard]] std::expected<model::Materials, std::string> read_materials(Writer& writer, std::string_view root);

[[nodiscard]] Reply run_materials(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
