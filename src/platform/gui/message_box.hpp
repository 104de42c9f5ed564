// A modal error box without an owner window, for failures before the window
// exists. Blocks the calling thread until it is dismissed.
#pragma once

#include <string>

namespace penwick::platform::gui {

// False when no display could be opened; nothing was shown then.
bool show_error_box(const std::string& caption, const std::string& text);

// The running WebKitGTK's version, "major.minor.micro".
[[nodiscard]] std::string webkit_runtime_version();

}  // namespace penwick::platform::gui
