// What the native side tells the page besides command answers: menu clicks
// ("writer-menu" with the item's id) and file drops ("writer-files-dropped"
// with the drop position in physical pixels), the dropped paths kept in the
// writer state for `collect_drop`.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/writer.hpp"

namespace penwick::main {

// The JSON payload of a menu click: the id as a string.
[[nodiscard]] std::string menu_event_payload(std::string_view id);

// The JSON payload of a drop: [x, y], each the shortest number that reads
// back as the same double, or null when not finite.
[[nodiscard]] std::string drop_event_payload(double x, double y);

// Replaces the drop list with `paths`. A poisoned lock keeps the old list;
// the page is told of the drop either way.
void store_dropped_paths(ipc::Writer& writer, std::vector<std::filesystem::path> paths);

}  // namespace penwick::main
