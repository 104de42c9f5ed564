#include "diagrams/diagram_export.hpp"

#include <cstddef>

#include "files/files.hpp"
#include "library/names.hpp"
#include "platform/file_system.hpp"

namespace penwick::diagrams {

std::string_view diagram_extension(model::DiagramFormat format) {
  // In the order of the enumeration.
  static constexpr std::string_view extensions[] = {"svg", "opml", "mm"};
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
  if (!platform::entry_kind(chosen, platform::Links::follow)) return files::write_new_file(chosen, content);
  // The revision read here guards the replacement: a file that another
  // program changes in between is reported, not overwritten.
  auto revision = files::file_revision(chosen);
  if (!revision) return std::unexpected(revision.error());
  auto written = files::write_file_if_unchanged(chosen, *revision, content);
  if (!written) return std::unexpected(written.error());
  return {};
}

}  // namespace penwick::diagrams
