#include "platform/gui/option_menu.hpp"

#include <gtk/gtk.h>

#include <algorithm>

namespace penwick::platform::gui {
namespace {

constexpr const char* option_index_key = "penwick-option-index";

// One list on screen. It ends once: after a choice or a cancel, or when
// WebKit closes it because the page dropped the drop-down.
struct OpenList {
  WebKitOptionMenu* options;  // referenced while the list is up
  GtkWidget* menu;            // referenced while the list is up
  gulong close_handler = 0;
  bool ending = false;
};

gboolean end_list(gpointer data) {
  auto* list = static_cast<OpenList*>(data);
  g_signal_handler_disconnect(list->options, list->close_handler);
  webkit_option_menu_close(list->options);
  g_object_unref(list->options);
  gtk_widget_destroy(list->menu);
  g_object_unref(list->menu);
  delete list;
  return G_SOURCE_REMOVE;
}

// A chosen item is activated after the menu's "deactivate": ending the list
// from an idle callback lets the choice reach the page first.
void on_deactivate(GtkMenuShell*, gpointer data) {
  auto* list = static_cast<OpenList*>(data);
  if (list->ending) return;
  list->ending = true;
  g_idle_add(end_list, list);
}

void on_activate(GtkMenuItem* item, gpointer data) {
  const guint index = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), option_index_key));
  webkit_option_menu_activate_item(static_cast<OpenList*>(data)->options, index);
}

void on_closed_by_page(WebKitOptionMenu*, gpointer data) {
  auto* list = static_cast<OpenList*>(data);
  gtk_menu_popdown(GTK_MENU(list->menu));
  on_deactivate(nullptr, list);
}

// The options as menu items; the one the drop-down shows is handed back, to
// be highlighted when the list opens.
GtkWidget* add_items(OpenList* list) {
  GtkWidget* shown = nullptr;
  const guint count = webkit_option_menu_get_n_items(list->options);
  for (guint index = 0; index < count; ++index) {
    WebKitOptionMenuItem* option = webkit_option_menu_get_item(list->options, index);
    GtkWidget* item = gtk_menu_item_new_with_label(webkit_option_menu_item_get_label(option));
    gtk_widget_set_sensitive(item, webkit_option_menu_item_is_enabled(option) &&
                                       !webkit_option_menu_item_is_group_label(option));
    const char* tip = webkit_option_menu_item_get_tooltip(option);
    if (tip != nullptr && *tip != '\0') gtk_widget_set_tooltip_text(item, tip);
    g_object_set_data(G_OBJECT(item), option_index_key, GUINT_TO_POINTER(index));
    g_signal_connect(item, "activate", G_CALLBACK(on_activate), list);
    gtk_widget_show(item);
    gtk_menu_shell_append(GTK_MENU_SHELL(list->menu), item);
    if (webkit_option_menu_item_is_selected(option)) shown = item;
  }
  return shown;
}

struct ListSize {
  int width = 0;
  int height = 0;
};

ListSize size_of(GtkWidget* menu) {
  ListSize size;
  gtk_widget_get_preferred_width(menu, nullptr, &size.width);
  gtk_widget_get_preferred_height(menu, nullptr, &size.height);
  return size;
}

// Labels too long for the window give up their middle, so that both the
// start and the end, which tell entries apart, stay. They ask for no width
// of their own then: the list's width decides how much of them shows.
void shorten_labels(GtkWidget* menu) {
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* item = items; item != nullptr; item = item->next) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item->data));
    if (!GTK_IS_LABEL(label)) continue;
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
  }
  g_list_free(items);
}

}  // namespace

gboolean show_option_menu(WebKitWebView* view, WebKitOptionMenu* options, GdkEvent* event, GdkRectangle* anchor,
                          gpointer) {
  auto* list = new OpenList{WEBKIT_OPTION_MENU(g_object_ref(options)), GTK_WIDGET(g_object_ref_sink(gtk_menu_new()))};
  GtkWidget* shown = add_items(list);
  gtk_widget_set_size_request(list->menu, anchor->width, -1);
  gtk_menu_attach_to_widget(GTK_MENU(list->menu), GTK_WIDGET(view), nullptr);
  list->close_handler = g_signal_connect(options, "close", G_CALLBACK(on_closed_by_page), list);
  g_signal_connect(list->menu, "deactivate", G_CALLBACK(on_deactivate), list);

  // A widget measures nothing while hidden: the menu is shown (its window
  // stays down until the pop-up) to learn the size it will take.
  gtk_widget_show(list->menu);
  const ListSize size = size_of(list->menu);
  const int view_width = gtk_widget_get_allocated_width(GTK_WIDGET(view));
  // The list stays inside the window: no wider than it, and moved left as
  // far as it must be to end at the window's right edge.
  int width = size.width;
  if (width > view_width) {
    shorten_labels(list->menu);
    gtk_widget_set_size_request(list->menu, view_width, -1);
    width = view_width;
  }
  GdkRectangle at = *anchor;
  at.x = std::clamp(anchor->x, 0, std::max(0, view_width - width));

  const int room_below = gtk_widget_get_allocated_height(GTK_WIDGET(view)) - (anchor->y + anchor->height);
  const bool upward = size.height > room_below && anchor->y > room_below;
  gtk_menu_popup_at_rect(GTK_MENU(list->menu), gtk_widget_get_window(GTK_WIDGET(view)), &at,
                         upward ? GDK_GRAVITY_NORTH_WEST : GDK_GRAVITY_SOUTH_WEST,
                         upward ? GDK_GRAVITY_SOUTH_WEST : GDK_GRAVITY_NORTH_WEST, event);
  if (!gtk_widget_get_visible(gtk_widget_get_toplevel(list->menu))) {
    on_deactivate(nullptr, list);  // it could not be shown: let the drop-down go
  } else if (shown != nullptr) {
    gtk_menu_shell_select_item(GTK_MENU_SHELL(list->menu), shown);
  }
  return TRUE;
}

}  // namespace penwick::platform::gui
