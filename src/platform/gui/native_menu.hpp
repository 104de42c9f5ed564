// The application menu as the window realises it: five standalone pop-up
// menus (the window has no menu bar) whose enabled items with an accelerator
// get a closure on the window's accelerator group, so the shortcuts work
// although no menu is shown. The description is plain data; building it is
// the menus module's business.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/web_window.hpp"

namespace penwick::platform::gui {

struct NativeMenuItem {
  // about, cut, copy, paste and select_all are performed by the window itself.
  enum class Kind { normal, check, separator, submenu, about, cut, copy, paste, select_all };
  Kind kind = Kind::normal;
  std::string id;           // empty for standard items, separators and untagged submenus
  std::string label;
  std::string accelerator;  // e.g. "CmdOrCtrl+Shift+N", "CmdOrCtrl+Comma", "F11"; empty for none
  bool enabled = true;
  bool checked = false;
  std::vector<NativeMenuItem> items;  // of a submenu
};

struct AboutInfo {
  std::string name;
  std::string version;
  std::string credits;  // shown under the version
};

class InstalledMenu {
 public:
  // Realises `top` (each entry a submenu) on `window`. `chosen` receives the
  // id of every normal or check item the user picks, by click or shortcut.
  [[nodiscard]] static std::expected<std::unique_ptr<InstalledMenu>, std::string> install(
      WebWindow& window, const std::vector<NativeMenuItem>& top, AboutInfo about,
      std::function<void(const std::string&)> chosen);
  ~InstalledMenu();  // removes the accelerators and releases the menus
  InstalledMenu(const InstalledMenu&) = delete;
  InstalledMenu& operator=(const InstalledMenu&) = delete;

  // Pops up the top-level submenu `id` with its top-left corner at (x, y),
  // logical pixels of the window's client area. `closed` runs once the menu
  // has closed, after the event of an item chosen in it. False when no
  // top-level submenu has that id.
  bool popup(const std::string& id, double x, double y, std::function<void()> closed);

  struct Native;

 private:
  explicit InstalledMenu(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

// Reads "CmdOrCtrl+Alt+Shift+V" into a GDK key and modifiers; false for a
// text it does not know.
struct Accelerator {
  unsigned key = 0;
  unsigned modifiers = 0;
};
[[nodiscard]] bool parse_accelerator(const std::string& text, Accelerator& out);

}  // namespace penwick::platform::gui
