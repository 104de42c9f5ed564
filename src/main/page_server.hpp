// Serving the interface's files at the application origin: the path is
// decoded, looked up with the page's fallbacks (".html", "/index.html", then
// the entry document), and HTML answers carry the content security policy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/configuration.hpp"
#include "platform/gui/web_window.hpp"

namespace penwick::main {

// The key served for `raw_path` (percent escapes kept) and its bytes; none
// when even the entry document cannot be read.
struct ServedFile {
  std::string key;
  std::string bytes;
};
[[nodiscard]] std::optional<ServedFile> find_page_file(const EmbeddedFiles& files, std::string_view raw_path);

// The whole answer: 200 with the file, its media type and, for HTML, the
// policy header; 404 when nothing could be served.
[[nodiscard]] platform::gui::SchemeResponse serve_page_file(const AppContext& context, std::string_view raw_path);

// "text/html", "text/css", "text/javascript", "image/png" (by content).
[[nodiscard]] std::string media_type_of(std::string_view key, std::string_view bytes);

}  // namespace penwick::main
