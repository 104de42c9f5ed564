// The three commands that act on the window and its menu: `titlebar_menu`,
// `appearance` and `window_action`. They decode their arguments like every
// command and leave the window work to the host, which carries it to the main
// thread and waits for it there.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "ipc/reply.hpp"
#include "menus/menu_model.hpp"
#include "model/enumerations.hpp"
#include "json/value.hpp"

namespace penwick::menus {

inline constexpr std::string_view menu_unavailable = "MENU_UNAVAILABLE";
inline constexpr std::string_view no_window = "WINDOW";

// What the commands need of the running window. Each call blocks the calling
// pool thread until the main thread has done the work.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Pops up the menu's top-level submenu `id` at (x, y) logical pixels and
  // returns once it has closed. "MENU_UNAVAILABLE" when the window has no
  // menu or no top-level submenu with that id.
  [[nodiscard]] virtual std::expected<void, std::string> popup_submenu(const std::string& id, double x,
                                                                      double y) = 0;
  // Sets the theme, then rebuilds the menu from `flags`.
  [[nodiscard]] virtual std::expected<void, std::string> apply_appearance(const AppearanceFlags& flags) = 0;
  // "WINDOW" when the window is gone.
  [[nodiscard]] virtual std::expected<void, std::string> act_on_window(model::WindowAction action) = 0;
};

using WindowCommandRun = ipc::Reply (*)(WindowHost& host, const json::Value& arguments);

struct WindowCommand {
  std::string_view name;
  WindowCommandRun run;
};

[[nodiscard]] std::span<const WindowCommand> window_commands();

}  // namespace penwick::menus
