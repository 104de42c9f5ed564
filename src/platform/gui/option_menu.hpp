// The pop-up list of a drop-down in the page. WebKit's own list opens below
// the drop-down and moves only where the screen ends, so a drop-down near
// the bottom of the window (the Word preview's zoom) dropped its list out of
// the window. This list opens above the drop-down when it does not fit below
// it inside the window and there is more room above. Not included outside
// src/platform/gui.
#pragma once

#include <webkit2/webkit2.h>

namespace penwick::platform::gui {

// The view's "show-option-menu" handler: shows `options` at `anchor` (in the
// view's coordinates) and answers TRUE, so WebKit shows no list of its own.
gboolean show_option_menu(WebKitWebView* view, WebKitOptionMenu* options, GdkEvent* event, GdkRectangle* anchor,
                          gpointer unused);

}  // namespace penwick::platform::gui
