// Saving a mind map that the interface has already rendered (SVG, OPML or
// FreeMind text) to the file the writer chose. The content is written exactly
// as received; nothing here parses it, and nothing here touches the library.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/enumerations.hpp"

namespace penwick::diagrams {

namespace fs = std::filesystem;

// The chosen file name does not end in the format's extension.
inline constexpr std::string_view map_extension = "MAP_EXTENSION";

// "svg", "opml" or "mm": the default name's, the dialog filter's and the
// chosen name's extension.
[[nodiscard]] std::string_view diagram_extension(model::DiagramFormat format);

// The map's name made safe as a file stem, then "." and the extension.
[[nodiscard]] std::string default_export_name(std::string_view name, model::DiagramFormat format);

// Writes `content` to `chosen`, whose extension must be the format's (ASCII
// letters in any case), else `map_extension` and nothing is written. Then
// files::present_revision and files::write_over_present: a new file never
// replaces one made in between, an existing one is replaced only while it
// still holds what it held when read here ("CONFLICT" otherwise,
// "READ_ONLY", files::not_plain_file for a link or a FIFO, the I/O error
// text for a folder). After a failure the chosen file is as it was.
[[nodiscard]] std::expected<void, std::string> write_export(const fs::path& chosen, model::DiagramFormat format,
                                                            std::string_view content);

}  // namespace penwick::diagrams
