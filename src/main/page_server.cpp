/*
 * Maps a request path of the page's scheme to an embedded file and picks its media type. For HTML
 * it also adds a policy header with that page's script hashes.
 */
#include "main/page_server.hpp"

#include "text/utf8.hpp"

namespace penwick::main {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" needs two characters after it. When they are missing or either is not a hex digit, the
    // "%" is kept as written, so "%zz" stays "%zz".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    decoded += text[i];
  }
  return decoded;
}

}  // namespace

std::optional<ServedFile> find_page_file(const EmbeddedFiles& files, std::string_view raw_path) {
  if (raw_path.ends_with('/')) raw_path.remove_suffix(1);
  // Decoding may produce bad UTF-8, which is replaced here.
  std::string path = text::replace_invalid_utf8(percent_decoded(raw_path));
  if (path.empty()) {
    path = "index.html";
  } else if (path.starts_with('/')) {
    path.erase(0, 1);
  }
  // For "/about/" the candidates are "/about", "/about.html", "/about/index.html", then
  // "/index.html". Because of that last fallback, any unknown path gets the index page, and none
  // comes back only when it is missing too.
  for (const std::string& key : {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                 std::string("/index.html")}) {
    if (auto bytes = files.look_up(key)) return ServedFile{key, std::move(*bytes)};
  }
  return std::nullopt;
}

std::string media_type_of(std::string_view key, std::string_view bytes) {
  if (key.ends_with(".html")) return "text/html";
  if (key.ends_with(".css")) return "text/css";
  if (key.ends_with(".js")) return "text/javascript";
  // A file without a known extension is recognised only by the PNG signature.
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  return "application/octet-stream";
}

platform::gui::SchemeResponse serve_page_file(const AppContext& context, std::string_view raw_path) {
  auto file = find_page_file(*context.files, raw_path);
  if (!file) return {.status = 404, .content_type = "text/plain", .body = "not found"};
  platform::gui::SchemeResponse response{.content_type = media_type_of(file->key, file->bytes)};
  if (file->key.ends_with(".html")) {
    const auto hashes = context.files->hashes_for_page(file->key);
    response.headers.emplace_back("Content-Security-Policy",
                                  policy_with_script_hashes(context.content_security_policy, hashes));
  }
  response.body = std::move(file->bytes);
  return response;
}

}  // namespace penwick::main
