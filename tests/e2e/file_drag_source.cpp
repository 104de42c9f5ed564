// Another program's window offering files for dragging, as a file manager
// does: the whole window is a drag source of text/uri-list holding the file://
// addresses of the paths given on the command line. It ends when the drag
// ends: 0 when a target took the drop, 1 when the drag failed.
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

struct Offer {
  std::vector<std::string> uris;
  bool failed = false;
};

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer data) {
  std::vector<gchar*> list;
  for (std::string& uri : static_cast<Offer*>(data)->uris) list.push_back(uri.data());
  list.push_back(nullptr);
  gtk_selection_data_set_uris(selection, list.data());
}

gboolean on_drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer data) {
  static_cast<Offer*>(data)->failed = true;
  return FALSE;
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer) { gtk_main_quit(); }

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Offer offer;
  for (int index = 1; index < argc; ++index) {
    gchar* uri = g_filename_to_uri(argv[index], nullptr, nullptr);
    if (uri == nullptr) return 2;
    offer.uris.emplace_back(uri);
    g_free(uri);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // In the screen's bottom right corner, clear of the window under test.
  constexpr int side = 160;
  GdkRectangle screen{};
  gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
  gtk_window_set_default_size(GTK_WINDOW(window), side, side);
  gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_SOUTH_EAST);
  gtk_window_move(GTK_WINDOW(window), screen.x + screen.width - side, screen.y + screen.height - side);
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  const GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(on_drag_data_get), &offer);
  g_signal_connect(area, "drag-failed", G_CALLBACK(on_drag_failed), &offer);
  g_signal_connect(area, "drag-end", G_CALLBACK(on_drag_end), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return offer.failed ? 1 : 0;
}
