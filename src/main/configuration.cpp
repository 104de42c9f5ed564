/*
 * Builds the one AppContext of the process from built-in constants and the embedded files, and
 * adds script hashes to its policy when a page is served.
 */
#include "main/configuration.hpp"

#include "main/identity.hpp"
#include "platform/known_folders.hpp"

namespace penwick::main {
namespace {

constexpr std::string_view policy_directives[] = {
    "default-src 'self'",
    "script-src 'self'",
    "style-src 'self' 'unsafe-inline'",
    "img-src 'self' data:",
    "font-src 'self'",
    "connect-src 'self' ipc: penwick://localhost",
    "worker-src 'self' blob:",
};

// Puts "; " only between directives, so the policy neither starts nor ends with a separator.
std::string joined_policy() {
  std::string policy;
  for (std::string_view directive : policy_directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive;
  }
  return policy;
}

}  // namespace

AppContext build_app_context(const EmbeddedFiles& files) {
  AppContext context{
      .product_name = product_name,
      .version = product_version,
      .identifier = platform::application_identifier,
      .windows = {WindowConfiguration{}},
      .content_security_policy = joined_policy(),
      .window_operations = {"is_maximized", "is_fullscreen", "start_dragging", "toggle_maximize", "request_close",
                            "input_arrived", "press_arrived", "release_arrived", "focus_in_text", "settle_input",
                            "page_ready"},
      .files = &files,
  };
  // When the icon entry is missing or does not decompress, icon_png stays empty.
  if (auto icon = files.look_up("/portrait.png")) context.icon_png.assign(icon->begin(), icon->end());
  return context;
}

std::string policy_with_script_hashes(std::string_view policy, std::span<const std::string_view> hashes) {
  std::string result;
  std::size_t start = 0;
  // Splits on "; " and rebuilds the text. After the last directive `end` is the size, so `start`
  // passes it and the loop ends.
  while (start <= policy.size()) {
    std::size_t end = policy.find("; ", start);
    if (end == std::string_view::npos) end = policy.size();
    std::string directive(policy.substr(start, end - start));
    // For example, "default-src 'self'; script-src 'self'" with one hash H becomes "default-src
    // 'self'; script-src 'self' H".
    if (directive.starts_with("script-src")) {
      for (std::string_view hash : hashes) directive += " " + std::string(hash);
    }
    if (!result.empty()) result += "; ";
    result += directive;
    start = end + 2;
  }
  return result;
}

}  // namespace penwick::main
