/*
 * Names and writes an exported mind map: the format picks the extension, and the write reads the
 * chosen file's present revision and then writes over it through that revision.
 */
#include "diagrams/diagram_export.hpp"

#include <cstddef>

#include "files/files.hpp"
#include "library/names.hpp"

namespace penwick::diagrams {

std::string_view diagram_extension(model::DiagramFormat format) {
  // In the order of the enumeration.
  static constexpr std::string_view extensions[] = {"svg", "opml", "mm"};
  // The format's enum value is the index, so the second value gives "opml".
  return extensions[static_cast<std::size_t>(format)];
}

std::string default_export_name(std::string_view name, model::DiagramFormat format) {
  return library::safe_file_stem(name) + "." + std::string(diagram_extension(format));
}

std::expected<void, std::string> write_export(const fs::path& chosen, model::DiagramFormat format,
                                              std::string_view content) {
  if (!library::has_extension(chosen, diagram_extension(format))) {
    return std::unexpected(std::string(map_extension));
  }
  auto present = files::present_revision(chosen);
  if (!present) return std::unexpected(present.error());
  return files::write_over_present(chosen, *present, content);
}

}  // namespace penwick::diagrams
