// The built-in configuration: everything the window, the page's policy and
// the page's bridge need, fixed when the program is built and held in one
// value built once per process.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/embedded_files.hpp"

namespace penwick::main {

struct WindowConfiguration {
  std::string label = "main";
  int width = 1280;
  int height = 820;
  int min_width = 830;
  int min_height = 530;
  bool decorations = true;  // start-up turns them off: the page draws its own caption bar
  std::string title;        // start-up sets "Penwick"
};

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::vector<WindowConfiguration> windows;
  // Seven directives joined by "; "; serving adds the page's script hashes.
  std::string content_security_policy;
  // The window operations the page's bridge may call; every other one is refused.
  std::vector<std::string_view> window_operations;
  const EmbeddedFiles* files = nullptr;
  std::vector<unsigned char> icon_png;  // the window icon and the About logo
};

[[nodiscard]] AppContext build_app_context(const EmbeddedFiles& files);

// The policy with `hashes` added to its "script-src" directive.
[[nodiscard]] std::string policy_with_script_hashes(std::string_view policy,
                                                    std::span<const std::string_view> hashes);

}  // namespace penwick::main
