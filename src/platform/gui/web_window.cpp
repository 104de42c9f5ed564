// Sections: the native state; requests of the custom scheme; page policies
// (navigation, new windows, context menu); window edges and the move drag;
// file drops from other programs; creation; the window operations. The
// order of the page's input is page_input.cpp's.
#include "platform/gui/web_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <memory>
#include <utility>

#include "platform/gui/engine_watch.hpp"
#include "platform/gui/main_loop.hpp"
#include "platform/gui/native_menu.hpp"
#include "platform/gui/native_window.hpp"
#include "platform/gui/option_menu.hpp"
#include "platform/gui/page_input.hpp"

namespace penwick::platform::gui {
namespace {

// Each zone asks for 5 by 5 pixels; zones aligned FILL stretch along their side, so the sides
// become 5-pixel strips and the corners 5-pixel squares.
constexpr int edge_size = 5;  // logical pixels of the invisible resize zones

// Lets a shared_ptr drop one GObject reference when its last holder goes; the caller takes that
// reference with g_object_ref first.
template <typename T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};

}  // namespace

// The first header whose name matches without regard to ASCII case, or null; std::ranges::equal
// also compares lengths, so "Accept" does not match "Accept-Language". The pointer holds while the
// headers are left unchanged.
const std::string* SchemeRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (std::ranges::equal(key, name, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return &value;
    }
  }
  return nullptr;
}

// ---- Requests of the custom scheme ----

namespace {

std::string path_of_uri(std::string_view uri) {
  const std::size_t scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return "/";
  const std::size_t path_start = uri.find('/', scheme_end + 3);
  if (path_start == std::string_view::npos) return "";
  std::string_view path = uri.substr(path_start);
  path = path.substr(0, path.find_first_of("?#"));
  return std::string(path);
}

// Reads in 16 KiB chunks until a short read: 20000 bytes take a full 16384 and then 3616, which
// ends it; exactly 16384 bytes take one more read of 0. A failed read keeps what came before it.
std::string read_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return {};
  std::string body;
  std::array<char, 16384> chunk;
  for (;;) {
    gsize read = 0;
    if (!g_input_stream_read_all(stream, chunk.data(), chunk.size(), &read, nullptr, nullptr)) break;
    body.append(chunk.data(), read);
    if (read < chunk.size()) break;
  }
  g_object_unref(stream);
  return body;
}

// Every header pair in the order given, with repeated names kept as separate entries; a request
// without headers gives an empty list.
std::vector<std::pair<std::string, std::string>> read_headers(WebKitURISchemeRequest* request) {
  std::vector<std::pair<std::string, std::string>> headers;
  SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
  if (soup_headers == nullptr) return headers;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, soup_headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) headers.emplace_back(name, value);
  return headers;
}

// The body is copied into GBytes, so `response` may go once the stream is made; the stream keeps
// the bytes after the local references are dropped.
void finish_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  // An empty content type sets none on the response.
  if (!response.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(answer, response.content_type.c_str());
  }
  // Headers are appended rather than replaced, so a name given twice in `response.headers` is sent
  // twice.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  // A request without a method is treated as GET; the path drops the query and fragment, see
  // path_of_uri.
  SchemeRequest incoming{
      .method = webkit_uri_scheme_request_get_http_method(request)
                    ? webkit_uri_scheme_request_get_http_method(request)
                    : "GET",
      .path = path_of_uri(webkit_uri_scheme_request_get_uri(request)),
      .headers = read_headers(request),
      .body = read_body(request),
  };
  // The reference keeps the request alive until the responder runs, also
  // after the view is gone; the responder is called on the main thread.
  std::shared_ptr<WebKitURISchemeRequest> held(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                               GObjectDeleter<WebKitURISchemeRequest>());
  // The handler may answer long after this returns; the answer must come once and on the main
  // thread, which the assert checks in debug builds.
  native->handlers.serve(std::move(incoming), [held](SchemeResponse response) {
    assert(on_main_thread());
    finish_request(held.get(), std::move(response));
  });
}

// ---- Page policies ----

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  // New windows are always refused, whatever their address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other decisions, such as responses, keep WebKit's default.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && std::string_view(uri).starts_with(native->origin)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Answering null gives WebKit no new view to open.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION:  // separators
      return true;
    default:
      return false;
  }
}

// Only editing entries stay: reload, back, inspect and the like would let
// the writer leave or break the page.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // The menu's own list changes as items are removed, so the loop walks a copy of it.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* entry = items; entry != nullptr; entry = entry->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
    if (!is_editing_action(webkit_context_menu_item_get_stock_action(item))) webkit_context_menu_remove(menu, item);
  }
  g_list_free(items);
  // TRUE when nothing is left, so an empty menu is not shown at all.
  return webkit_context_menu_get_n_items(menu) == 0;
}

// A page that loads anew, or whose process died, sends no marker back.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  // Markers sent to the old page never come back, so the order stops waiting for them; page_loaded
  // also gates emit, the close request and new markers.
  if (event == WEBKIT_LOAD_STARTED) {
    native->page_loaded = false;
    native->input_order->release();
  }
  // Only the finished load counts; committed and redirected loads change nothing here.
  if (event == WEBKIT_LOAD_FINISHED) native->page_loaded = true;
}

// ---- The page's restart ----

// The window's own cover over a page that restarts: the dead page's last
// picture would otherwise stay, caret and all, as if it still took keys.
// Its colours are the page's paper, ink and danger of each theme.
constexpr std::string_view cover_style = R"(
.penwick-cover { background-color: #fdfdfb; color: #202522; font-size: 15px; }
.penwick-cover.night { background-color: #202320; color: #f1f3f0; }
.penwick-cover .refusal { color: #a63d3b; }
.penwick-cover.night .refusal { color: #e59b98; }
)";

// A centred label wrapped at about 40 characters; the style class ties it to the cover's CSS, as
// "refusal" does for the red line.
GtkLabel* add_cover_label(GtkBox* box, const char* style_class) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  if (style_class != nullptr) gtk_style_context_add_class(gtk_widget_get_style_context(label), style_class);
  gtk_box_pack_start(box, label, FALSE, FALSE, 0);
  return GTK_LABEL(label);
}

void add_cover(WebWindow::Native& native, GtkOverlay* overlay) {
  GtkWidget* cover = gtk_event_box_new();
  GtkCssProvider* style = gtk_css_provider_new();
  // The provider is added for the whole screen, so its rules reach any widget with these classes;
  // the screen holds it once added, so the local reference is dropped.
  gtk_css_provider_load_from_data(style, cover_style.data(), static_cast<gssize>(cover_style.size()), nullptr);
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(cover), GTK_STYLE_PROVIDER(style),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(style);
  gtk_style_context_add_class(gtk_widget_get_style_context(cover), "penwick-cover");
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  native.cover_message = add_cover_label(GTK_BOX(box), nullptr);
  native.cover_refusal = add_cover_label(GTK_BOX(box), "refusal");
  gtk_container_add(GTK_CONTAINER(cover), box);
  // The window's show_all at creation leaves the cover hidden, while its box is shown here so that
  // showing the cover alone reveals its labels.
  gtk_widget_set_no_show_all(cover, TRUE);
  gtk_widget_show_all(box);
  gtk_overlay_add_overlay(overlay, cover);
  native.cover = cover;
}

void show_cover(WebWindow::Native& native) {
  const auto& texts = native.cover_texts;
  const bool failed = native.restart == WebWindow::Native::Restart::failed;
  // The message follows the restart state; the refusal line is filled in too but shown only by a
  // refused key, and hidden again at each termination.
  gtk_label_set_text(native.cover_message, (failed ? texts.not_restarted : texts.restarting).c_str());
  gtk_label_set_text(native.cover_refusal, texts.key_refused.c_str());
  gtk_widget_show(native.cover);
}

// A restarted page that dies again within this time of reopening its
// manuscript, or before it is back, is taken to die of that manuscript.
constexpr gint64 reopen_trial_us = 10'000'000;

using Restart = WebWindow::Native::Restart;

// none becomes held when the page died within 10 s of a reopened manuscript, else reopening: back
// at t, dead at t+4 s gives held, at t+12 s reopening. Dying while reopening gives held; held and
// failed give failed.
Restart next_restart(const WebWindow::Native& native) {
  switch (native.restart) {
    case Restart::none: {
      const bool on_trial =
          native.reopened_at != 0 && g_get_monotonic_time() - native.reopened_at < reopen_trial_us;
      return on_trial ? Restart::held : Restart::reopening;
    }
    case Restart::reopening: return Restart::held;
    case Restart::held:
    case Restart::failed: return Restart::failed;
  }
  // Reached by no enumerator listed; it gives the function a value on every path.
  return Restart::failed;
}

// A page whose process died (killed, crashed, out of memory) is loaded anew,
// unless it died before it had ever loaded: a page that dies at every start
// would otherwise be restarted for ever. One that dies again while it
// reopens its manuscript comes back without it; one that dies even so is
// not loaded again.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  // A page mid-restart counts as loaded, so one that dies before it is back still moves the
  // restart state on instead of being dropped.
  const bool had_loaded = native->page_loaded || native->restart != Restart::none;
  native->page_loaded = false;
  // Input waiting on the dead page goes on rather than wait for markers that cannot come.
  native->input_order->release();
  // A termination asked for through end_page, or a window without a restart URI, leaves the page
  // dead with no cover.
  if (!had_loaded || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || native->restart_uri.empty()) return;
  native->restart = next_restart(*native);
  // A refusal from an earlier restart is hidden, so the new cover shows only the message.
  gtk_widget_hide(GTK_WIDGET(native->cover_refusal));
  show_cover(*native);
  if (native->restart == Restart::reopening) webkit_web_view_load_uri(view, native->restart_uri.c_str());
  // failed loads nothing: the cover stays up with the not-restarted text.
  if (native->restart == Restart::held) webkit_web_view_load_uri(view, native->restart_held_uri.c_str());
}

// ---- Window edges and the move drag ----

gboolean on_view_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  // Only single primary presses are kept, for begin_move_drag; double and triple presses have
  // other event types.
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    native->last_press = {event->button, event->x_root, event->y_root, event->time, true};
  }
  // FALSE lets the press go on to the page.
  return FALSE;
}

struct EdgeZone {
  GdkWindowEdge edge;
  GtkAlign halign;
  GtkAlign valign;
  const char* cursor;
};

// The array has static storage, so the pointers to its entries handed to the signal handlers stay
// valid while the program runs.
constexpr std::array edge_zones{
    EdgeZone{GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, "nw-resize"},
    EdgeZone{GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, "n-resize"},
    EdgeZone{GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, "ne-resize"},
    EdgeZone{GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, "w-resize"},
    EdgeZone{GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, "e-resize"},
    EdgeZone{GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, "sw-resize"},
    EdgeZone{GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, "s-resize"},
    EdgeZone{GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, "se-resize"},
};

// Maximized or fullscreen windows have no edges to drag, so the zones then neither resize nor
// change the cursor.
bool window_is_plain(GtkWindow* window) {
  const GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window)));
  return (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) == 0;
}

gboolean on_edge_press(GtkWidget* zone, GdkEventButton* event, gpointer data) {
  const auto* edge = static_cast<const EdgeZone*>(data);
  GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(zone));
  // Other buttons, and any button on a maximized or fullscreen window, are not handled here.
  if (event->button != GDK_BUTTON_PRIMARY || !window_is_plain(window)) return FALSE;
  gtk_window_begin_resize_drag(window, edge->edge, static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                               static_cast<gint>(event->y_root), event->time);
  // TRUE keeps the press from going further.
  return TRUE;
}

// The zones are input-only windows above the page: the cursor they show is
// the one set on the toplevel window while the pointer is inside them.
gboolean on_edge_crossing(GtkWidget* zone, GdkEventCrossing* event, gpointer data) {
  const auto* edge = static_cast<const EdgeZone*>(data);
  GdkWindow* toplevel = gtk_widget_get_window(gtk_widget_get_toplevel(zone));
  if (event->type == GDK_LEAVE_NOTIFY || !window_is_plain(GTK_WINDOW(gtk_widget_get_toplevel(zone)))) {
    // A null cursor returns the toplevel to its default one, also when the window turned maximized
    // while the pointer was in a zone.
    gdk_window_set_cursor(toplevel, nullptr);
    return FALSE;
  }
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(toplevel), edge->cursor);
  gdk_window_set_cursor(toplevel, cursor);
  // The window keeps its own reference to the cursor; an unknown name gives null, which also
  // resets the cursor.
  if (cursor != nullptr) g_object_unref(cursor);
  return FALSE;
}

void add_edge_zones(GtkOverlay* overlay) {
  for (const EdgeZone& zone : edge_zones) {
    GtkWidget* box = gtk_event_box_new();
    // An input-only event box above its child takes the pointer's presses and crossings while
    // drawing nothing.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    gtk_event_box_set_above_child(GTK_EVENT_BOX(box), TRUE);
    gtk_widget_set_halign(box, zone.halign);
    gtk_widget_set_valign(box, zone.valign);
    gtk_widget_set_size_request(box, edge_size, edge_size);
    gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    // The handlers only read the zone through a const pointer; the cast is needed by the gpointer
    // of g_signal_connect.
    auto* data = const_cast<EdgeZone*>(&zone);
    g_signal_connect(box, "button-press-event", G_CALLBACK(on_edge_press), data);
    g_signal_connect(box, "enter-notify-event", G_CALLBACK(on_edge_crossing), data);
    g_signal_connect(box, "leave-notify-event", G_CALLBACK(on_edge_crossing), data);
    // Added after the cover, so the zones lie above the cover as well as the page and resizing
    // still works while it shows.
    gtk_overlay_add_overlay(overlay, box);
  }
}

// ---- File drops from other programs ----

// A drag that another program started and that carries file addresses; drags
// inside the page (its source widget is the view) are left to the page.
bool is_outside_file_drag(GdkDragContext* context) {
  // A drag with a source widget started in this program, such as a drag inside the page.
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list) return true;
  }
  return false;
}

gboolean on_drag_motion(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!is_outside_file_drag(context)) return FALSE;
  // Offered as a copy, and the view's own handler is stopped, so the page sees no drag of outside
  // files.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  g_signal_stop_emission_by_name(view, "drag-motion");
  return TRUE;
}

void on_drag_leave(GtkWidget* view, GdkDragContext* context, guint, gpointer) {
  // The view sees neither half of such a drag, so it gets no leave for a motion it never saw.
  if (is_outside_file_drag(context)) g_signal_stop_emission_by_name(view, "drag-leave");
}

gboolean on_drag_drop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  if (!is_outside_file_drag(context)) return FALSE;
  // Set before the data is asked for, so drag-data-received takes only the data this drop asked
  // for and leaves other data to the view.
  static_cast<WebWindow::Native*>(data)->awaiting_drop = true;
  gtk_drag_get_data(view, context, gdk_atom_intern_static_string("text/uri-list"), time);
  g_signal_stop_emission_by_name(view, "drag-drop");
  return TRUE;
}

void on_drag_data_received(GtkWidget* view, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection,
                           guint, guint time, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  // Data that no drop here asked for goes on to the view.
  if (!native->awaiting_drop) return;
  native->awaiting_drop = false;
  g_signal_stop_emission_by_name(view, "drag-data-received");
  DroppedFiles dropped;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** uri = uris; *uri != nullptr; ++uri) {
      // URIs that are not local files give no file name and are skipped, so `paths` can be empty.
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        dropped.paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  // The drop is reported as a success and the source is not asked to delete anything, whatever the
  // paths turned out to be.
  gtk_drag_finish(context, TRUE, FALSE, time);
  // The drop point is logical view pixels, scaled to device pixels: x 100 at scale 2 gives 200.
  const int scale = gtk_widget_get_scale_factor(view);
  dropped.x = static_cast<double>(x) * scale;
  dropped.y = static_cast<double>(y) * scale;
  if (native->handlers.files_dropped) native->handlers.files_dropped(std::move(dropped));
}

// ---- Window signals ----

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  // Before the page has loaded, or without a handler, FALSE lets GTK destroy the window; otherwise
  // the handler decides and the window stays.
  if (!native->page_loaded || !native->handlers.close_requested) return FALSE;
  native->handlers.close_requested();
  return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  // The Native is about to lose its widgets, so display events no longer pass through it.
  hand_display_events_to_gtk();
  // Nulling the widgets makes exists() false and every window operation a no-op from here.
  native->window = nullptr;
  native->view = nullptr;
  native->cover = nullptr;
  native->page_loaded = false;
  if (native->handlers.destroyed) native->handlers.destroyed();
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  // A maximize or fullscreen change is reported as a resize.
  if (native->handlers.resized) native->handlers.resized();
  return FALSE;
}

void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  // Only a change of size is reported; the last size starts at 0 by 0, so the first real
  // allocation always is.
  if (allocation->width == native->last_width && allocation->height == native->last_height) return;
  native->last_width = allocation->width;
  native->last_height = allocation->height;
  if (native->handlers.resized) native->handlers.resized();
}

void set_icon(GtkWindow* window, const std::vector<unsigned char>& png) {
  // An empty or undecodable PNG leaves the icons as they were.
  if (png.empty()) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return;
  if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
    GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader);
    // Also the default icon, so windows opened later, such as dialogs, share it; the pixbuf
    // belongs to the loader and each window keeps its own reference.
    gtk_window_set_default_icon(icon);
    gtk_window_set_icon(window, icon);
  }
  g_object_unref(loader);
}

WebKitWebContext* make_context(const WindowSettings& settings, WebWindow::Native* native) {
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", settings.data_folder.c_str(), "base-cache-directory", settings.cache_folder.c_str(),
      nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  // The scheme's requests go to on_scheme_request with this Native, which must outlive the
  // context.
  webkit_web_context_register_uri_scheme(context, settings.scheme.c_str(), on_scheme_request, native, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // The scheme is treated as secure and allows CORS, so the page's own requests to it are not
  // blocked as insecure or cross-origin.
  webkit_security_manager_register_uri_scheme_as_secure(security, settings.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, settings.scheme.c_str());
  return context;
}

WebKitWebView* make_view(const WindowSettings& settings, WebKitWebContext* context, WebWindow::Native* native) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The init script runs in every frame at document start, before any script of the page.
  WebKitUserScript* script =
      webkit_user_script_new(settings.init_script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* web_settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(web_settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(web_settings, settings.console_to_stdout);
  webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), native);
  g_signal_connect(view, "create", G_CALLBACK(on_create), native);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), native);
  // show_option_menu uses no data, so none is passed.
  g_signal_connect(view, "show-option-menu", G_CALLBACK(show_option_menu), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), native);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), native);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_view_button_press), native);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), native);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), native);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), native);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), native);
  return view;
}

std::string origin_of(std::string_view uri) {
  const std::size_t scheme_end = uri.find("://");
  const std::size_t path_start = scheme_end == std::string_view::npos ? uri.size() : uri.find('/', scheme_end + 3);
  return std::string(uri.substr(0, path_start == std::string_view::npos ? uri.size() : path_start + 1));
}

}  // namespace

// ---- Creation ----

WebWindow::WebWindow(std::unique_ptr<Native> native) : native_(std::move(native)) {}

WebWindow::~WebWindow() {
  // Display events stop coming here before anything is torn down.
  hand_display_events_to_gtk();
  // The timers and the pending script answer hold a pointer to this Native, so they are dropped
  // before it goes.
  if (native_->marker_watch != 0) g_source_remove(native_->marker_watch);
  if (native_->press_watch != 0) g_source_remove(native_->press_watch);
  forget_press_question(*native_);
  stop_watching_engine(*native_);
  // Destroying the window runs on_destroy, so the destroyed handler is called from within this
  // destructor.
  if (native_->window != nullptr) gtk_widget_destroy(native_->window);
  // The context goes last, after the view that uses it.
  if (native_->context != nullptr) g_object_unref(native_->context);
}

std::expected<std::unique_ptr<WebWindow>, std::string> WebWindow::create(const WindowSettings& settings,
                                                                          Handlers handlers) {
  // The Native's address stays the same when the unique_ptr moves into the WebWindow, so the raw
  // pointers given to callbacks below stay valid.
  auto native = std::make_unique<Native>();
  native->handlers = std::move(handlers);
  // The order sends its markers through the watched sender, runs its steps on the main loop, and
  // puts steps behind the keys the engine's gate holds.
  native->input_order = std::make_unique<InputOrder>(
      [raw = native.get()](unsigned mark) { return send_watched_marker(*raw, mark); }, run_on_main,
      [raw = native.get()](InputOrder::Step step) { behind_held_keys(*raw, std::move(step)); });
  // Navigation must stay under the start URI's scheme and host; see on_decide_policy.
  native->origin = origin_of(settings.start_uri);
  native->restart_uri = settings.restart_uri;
  native->restart_held_uri = settings.restart_held_uri;
  native->context = make_context(settings, native.get());
  native->view = make_view(settings, native->context, native.get());
  watch_engine(*native);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window == nullptr) return std::unexpected("the window could not be created");
  native->window = window;
  gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), settings.width, settings.height);
  GdkGeometry limits{};
  limits.min_width = settings.min_width;
  limits.min_height = settings.min_height;
  // Only the minimum size is hinted; there is no maximum.
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  set_icon(GTK_WINDOW(window), settings.icon_png);
  native->accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window), native->accelerators);
  // The window holds the group from here on, so the local reference is dropped.
  g_object_unref(native->accelerators);

  // Stacked in order: the view, the cover over it, then the edge zones over both.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(native->view));
  add_cover(*native, GTK_OVERLAY(overlay));
  add_edge_zones(GTK_OVERLAY(overlay));
  gtk_container_add(GTK_CONTAINER(window), overlay);

  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), native.get());
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), native.get());
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), native.get());
  g_signal_connect(window, "size-allocate", G_CALLBACK(on_size_allocate), native.get());

  gtk_widget_show_all(window);
  // From here every display event passes through on_display_event with this Native, until the
  // window is destroyed or this object goes.
  gdk_event_handler_set(on_display_event, native.get(), nullptr);
  webkit_web_view_load_uri(native->view, settings.start_uri.c_str());
  return std::unique_ptr<WebWindow>(new WebWindow(std::move(native)));
}

// ---- Window operations ----

bool WebWindow::exists() const { return native_->window != nullptr; }
// True from a finished load until the next load starts, the page's process dies or the window is
// destroyed.
bool WebWindow::page_alive() const { return native_->page_loaded; }

bool WebWindow::page_responsive() const {
  // False also once the window is destroyed, as the view is then null.
  return native_->view != nullptr && webkit_web_view_get_is_web_process_responsive(native_->view);
}

// Only a manuscript reopened puts the page on trial: a death soon after
// blames it. One the writer opened afterwards is theirs, not the restart's.
void WebWindow::page_ready(Back back) {
  auto& native = *native_;
  // Only a restart under way and a loaded page end the cover; after failed it stays.
  if (native.restart == Restart::none || native.restart == Restart::failed || !native.page_loaded) return;
  // A page back without its manuscript, or after a held restart, gets reopened_at 0, so its next
  // death reopens in full: reopening and back at t, dead at t+3 s, gives held.
  const bool reopened = native.restart == Restart::reopening && back == Back::with_manuscript;
  native.reopened_at = reopened ? g_get_monotonic_time() : 0;
  native.restart = Restart::none;
  gtk_widget_hide(native.cover);
}

void WebWindow::set_cover_look(CoverTexts texts, bool dark) {
  auto& native = *native_;
  // The texts are kept even before the cover exists, for the next time it shows.
  native.cover_texts = std::move(texts);
  if (native.cover == nullptr) return;
  GtkStyleContext* style = gtk_widget_get_style_context(native.cover);
  if (dark) {
    gtk_style_context_add_class(style, "night");
  } else {
    gtk_style_context_remove_class(style, "night");
  }
  // A cover already up is relabelled at once with the new texts.
  if (gtk_widget_get_visible(native.cover)) show_cover(native);
}

bool WebWindow::emit(std::string_view name, std::string_view payload_json) {
  // The name is placed in a quoted script string, so it is limited to letters, digits, '-' and
  // ':'; the payload goes in raw and must be JSON.
  assert(std::ranges::all_of(name, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':'; }));
  if (!page_alive()) return false;
  // emit("doc:saved", "{\"ok\":true}") runs window.__penwickEmit &&
  // window.__penwickEmit("doc:saved",{"ok":true}); a page without the function ignores it.
  const std::string script = "window.__penwickEmit && window.__penwickEmit(\"" + std::string(name) + "\"," +
                             std::string(payload_json) + ")";
  // No answer is awaited: true says only that the script was sent to a loaded page.
  webkit_web_view_evaluate_javascript(native_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  return true;
}

void WebWindow::minimize() {
  if (exists()) gtk_window_iconify(GTK_WINDOW(native_->window));
}

void WebWindow::toggle_maximize() {
  if (!exists()) return;
  if (is_maximized()) {
    gtk_window_unmaximize(GTK_WINDOW(native_->window));
  } else {
    gtk_window_maximize(GTK_WINDOW(native_->window));
  }
}

bool WebWindow::is_maximized() const {
  return exists() && gtk_window_is_maximized(GTK_WINDOW(native_->window));
}

bool WebWindow::is_fullscreen() const {
  if (!exists()) return false;
  GdkWindow* window = gtk_widget_get_window(native_->window);
  // A window not yet realised has no GdkWindow and counts as not fullscreen.
  return window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

void WebWindow::set_fullscreen(bool on) {
  if (!exists()) return;
  if (on) {
    gtk_window_fullscreen(GTK_WINDOW(native_->window));
  } else {
    gtk_window_unfullscreen(GTK_WINDOW(native_->window));
  }
}

void WebWindow::destroy() {
  // on_destroy runs within this call, so exists() is false once it returns.
  if (exists()) gtk_widget_destroy(native_->window);
}

void WebWindow::end_page() {
  // Ended this way, the page is not restarted: on_web_process_terminated skips terminations by the
  // API.
  if (exists()) webkit_web_view_terminate_web_process(native_->view);
}

void WebWindow::begin_move_drag() {
  const auto& press = native_->last_press;
  // Does nothing until a primary press on the page has been seen; after that it starts from the
  // last one recorded.
  if (!exists() || !press.known) return;
  gtk_window_begin_move_drag(GTK_WINDOW(native_->window), static_cast<gint>(press.button),
                             static_cast<gint>(press.x_root), static_cast<gint>(press.y_root), press.time);
}

void WebWindow::set_dark_theme(bool dark) {
  // A setting of the whole GTK process, so every window of it follows, not only this one.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

void WebWindow::run_editing_command(Editing command) {
  if (!exists()) return;
  const char* name = nullptr;
  // Each enumerator sets a name, so the call below always gets one.
  switch (command) {
    case Editing::cut: name = WEBKIT_EDITING_COMMAND_CUT; break;
    case Editing::copy: name = WEBKIT_EDITING_COMMAND_COPY; break;
    case Editing::paste: name = WEBKIT_EDITING_COMMAND_PASTE; break;
    case Editing::paste_plain: name = WEBKIT_EDITING_COMMAND_PASTE_AS_PLAIN_TEXT; break;
    case Editing::select_all: name = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
  }
  webkit_web_view_execute_editing_command(native_->view, name);
}

void WebWindow::after_input(std::function<void()> action) { native_->input_order->after_input(std::move(action)); }

void WebWindow::after_input_to_save(std::function<void()> action) {
  // Events the display still holds join the order first, so keys already typed count as typed
  // before the save.
  take_waiting_events(*native_);
  // An open composition ends in order, and the action waits for the engine's commit, so the
  // committed text is in the page when it runs.
  end_composition_in_order(*native_);
  after_input(std::move(action));
}

// The page's reports of markers, presses, releases and focus go to the order, which lets input
// waiting on them go on.
void WebWindow::input_arrived(unsigned mark) { native_->input_order->marker_arrived(mark); }

void WebWindow::press_arrived(int x, int y) { native_->input_order->press_seen({x, y}); }

void WebWindow::release_arrived(int x, int y) { native_->input_order->release_seen({x, y}); }

void WebWindow::focus_in_text(bool in_text) { native_->input_order->focus_takes_typing(in_text); }

void WebWindow::pass_at_once(const std::string& accelerator) {
  Accelerator parsed;
  // An unreadable accelerator leaves the shortcut set before, or none, in place.
  if (!parse_accelerator(accelerator, parsed)) return;
  native_->at_once_key = parsed.key;
  native_->at_once_modifiers = parsed.modifiers;
}

void WebWindow::keep_composition_at(const std::string& accelerator) {
  Accelerator parsed;
  // An unreadable accelerator is ignored; one given twice is kept twice, which changes nothing.
  if (parse_accelerator(accelerator, parsed)) native_->shortcut_keys.keep_composition_at(parsed);
}

namespace {

// Carries the callback through the C callback's gpointer; on_page_function_finished owns and frees
// it.
struct PageCall {
  std::function<void(std::expected<std::string, std::string>)> done;
};

void on_page_function_finished(GObject* view, GAsyncResult* result, gpointer data) {
  // Owning the call here frees it on each path, error or not.
  std::unique_ptr<PageCall> call(static_cast<PageCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    std::string message = error != nullptr ? error->message : "the page function failed";
    if (error != nullptr) g_error_free(error);
    // Without an error message, a fixed text stands in, so `done` always gets a reason.
    call->done(std::unexpected(std::move(message)));
    return;
  }
  // A function that returns nothing, or a value that gives no JSON, reports "null"; returning 42
  // reports "42".
  std::string json = "null";
  if (!jsc_value_is_undefined(value)) {
    if (char* text = jsc_value_to_json(value, 0)) {
      json = text;
      g_free(text);
    }
  }
  g_object_unref(value);
  call->done(std::move(json));
}

}  // namespace

void WebWindow::call_page_function(const std::string& body,
                                   std::function<void(std::expected<std::string, std::string>)> done) {
  // `done` runs exactly once: at once here when the window is gone, otherwise from
  // on_page_function_finished.
  if (!exists()) {
    done(std::unexpected("the window is gone"));
    return;
  }
  auto* call = new PageCall{std::move(done)};
  // `body` is run as the body of an async function, so it may await and its returned value is what
  // arrives.
  webkit_web_view_call_async_javascript_function(native_->view, body.c_str(), static_cast<gssize>(body.size()),
                                                 nullptr, nullptr, nullptr, nullptr, on_page_function_finished, call);
}

}  // namespace penwick::platform::gui
