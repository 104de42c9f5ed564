/*
 * Shows a modal GTK error dialog with no parent window, and reports the running WebKitGTK version
 * as three dotted numbers.
 */
#include "platform/gui/message_box.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace penwick::platform::gui {

bool show_error_box(const std::string& caption, const std::string& text) {
  if (!gtk_init_check(nullptr, nullptr)) return false;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                          text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  gtk_dialog_run(GTK_DIALOG(box));
  // Destroying alone leaves the box drawn until the loop turns again, so the pending events are
  // drained before returning.
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  return true;
}

std::string webkit_runtime_version() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace penwick::platform::gui
