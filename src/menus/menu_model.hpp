// The application menu as data: five submenus built whole from the five
// appearance flags the page reports, so no menu state lives on the native
// side. Building it is pure; the window realises it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/native_menu.hpp"

namespace penwick::menus {

using platform::gui::NativeMenuItem;

struct AppearanceFlags {
  bool en = false;      // English labels
  bool dark = false;    // night theme checked
  bool focus = false;   // focus mode checked
  bool doc = false;     // a document is open: Find and Export
  bool folder = false;  // the current root is online: Export Folder
  bool operator==(const AppearanceFlags&) const = default;
};

// Quit and its shortcut: an exit request, which the window hears at once
// whatever waits for the page.
inline constexpr std::string_view quit_id = "quit";
inline constexpr std::string_view quit_accelerator = "CmdOrCtrl+Q";

// The shortcuts of Undo and Redo, which work on the text typed so far: an
// input method's composition open at them stays open.
inline constexpr std::string_view undo_accelerator = "CmdOrCtrl+Z";
inline constexpr std::string_view redo_accelerator = "CmdOrCtrl+Shift+Z";

// The brand, File, Edit, View and Help submenus, in that order, with the ids
// the page acts on.
[[nodiscard]] std::vector<NativeMenuItem> build_menu_model(const AppearanceFlags& flags);

// The About box: the product name, `version` and the two credit lines.
[[nodiscard]] platform::gui::AboutInfo about_info(bool en, std::string_view product_name, std::string_view version);

}  // namespace penwick::menus
