#include "platform/gui/page_input.hpp"

#include <webkit2/webkit2.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "platform/gui/engine_watch.hpp"

namespace penwick::platform::gui {
namespace {

using Restart = WebWindow::Native::Restart;

// A key pressed while the page restarts has nowhere to go: the window says
// so rather than let it vanish.
void refuse_key(WebWindow::Native& native) {
  gdk_display_beep(gtk_widget_get_display(native.window));
  gtk_widget_show(GTK_WIDGET(native.cover_refusal));
}

// Sent to the view itself rather than through the window, so that no
// accelerator can take it, and past the input method, which has nothing to
// do with it and may be stalled. A release inserts no text. Input methods
// answer each key before the window goes on (open_display): none still holds
// a key passed before the marker.
bool send_marker(WebWindow::Native& native, unsigned mark) {
  if (!native.page_loaded || native.view == nullptr) return false;
  GtkWidget* view = GTK_WIDGET(native.view);
  GdkWindow* target = gtk_widget_get_window(view);
  if (target == nullptr) return false;
  GdkEvent* marker =
      new_plain_key(target, GDK_KEY_RELEASE, gdk_unicode_to_keyval(static_cast<guint32>(WebWindow::input_marker_base + mark)));
  marker->key.send_event = TRUE;
  gtk_widget_event(view, marker);
  gdk_event_free(marker);
  return true;
}

// A marker that has not come back within a second is asked for again, as
// long as the page's process answers WebKit at all: a stopped page gets no
// pile of markers, and is looked at again a second later.
constexpr guint marker_patience_ms = 1000;

gboolean on_marker_overdue(gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  if (native->view == nullptr) {
    native->marker_watch = 0;
    return G_SOURCE_REMOVE;
  }
  if (!webkit_web_view_get_is_web_process_responsive(native->view)) return G_SOURCE_CONTINUE;
  native->marker_watch = 0;
  native->input_order->ask_again(native->watched_mark);
  return G_SOURCE_REMOVE;
}

// A press or a release the page has not reported within a second is given
// up on once the page, having since run a script of the window's, has had
// another second to report it, as long as the page's process answers WebKit
// at all: the page may never see it (a press it takes no event for), while
// a page kept busy on a loaded machine takes the presses late, the web view
// handing them on one at a time, and keys let on after the first second
// overtook them (the letters typed right after a click into a field went
// where the focus was before the click). A stopped page is looked at again
// a second later.
gboolean on_press_overdue(gpointer data);

// The script runs once the page has done what kept it busy.
struct FreeQuestion {
  WebWindow::Native* native;
  GCancellable* cancellable;
};

void on_page_free(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<FreeQuestion> question(static_cast<FreeQuestion*>(data));
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) g_object_unref(value);
  const bool asked_anew = g_cancellable_is_cancelled(question->cancellable);
  g_object_unref(question->cancellable);
  if (asked_anew) return;
  WebWindow::Native& native = *question->native;
  g_clear_object(&native.press_question);
  native.page_free_since_press = true;
  native.press_watch = g_timeout_add(marker_patience_ms, on_press_overdue, &native);
}

void ask_whether_page_free(WebWindow::Native& native) {
  native.press_question = g_cancellable_new();
  auto* question = new FreeQuestion{&native, G_CANCELLABLE(g_object_ref(native.press_question))};
  webkit_web_view_evaluate_javascript(native.view, "0", -1, nullptr, nullptr, native.press_question, on_page_free, question);
}

gboolean on_press_overdue(gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  if (native->view != nullptr && !webkit_web_view_get_is_web_process_responsive(native->view)) return G_SOURCE_CONTINUE;
  native->press_watch = 0;
  if (native->view == nullptr) return G_SOURCE_REMOVE;
  if (native->page_free_since_press) {
    native->input_order->give_up_buttons();
  } else {
    ask_whether_page_free(*native);
  }
  return G_SOURCE_REMOVE;
}

// Each press or release passed to the page starts the patience anew.
void watch_press(WebWindow::Native& native) {
  forget_press_question(native);
  native.page_free_since_press = false;
  if (native.press_watch != 0) g_source_remove(native.press_watch);
  native.press_watch = g_timeout_add(marker_patience_ms, on_press_overdue, &native);
}

// Where a press or a release was, as the page reports it: whole pixels of the screen.
InputOrder::Spot spot_of(const GdkEvent* event) {
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return {0, 0};
  return {static_cast<int>(std::lround(event->button.x_root)), static_cast<int>(std::lround(event->button.y_root))};
}

// Input methods mark the keys they hand back to the window (gdk_event_put)
// with two reserved modifier bits, ibus and fcitx alike.
constexpr guint handed_back_by_input_method = (1U << 24) | passed_by_input_method;

// Input of the window's own page; none for other windows (menus, dialogs)
// and for everything that is not input.
std::optional<InputOrder::Input> page_input(const WebWindow::Native& native, GdkEvent* event) {
  if (native.window == nullptr || event->any.window == nullptr) return std::nullopt;
  if (gdk_window_get_toplevel(event->any.window) != gtk_widget_get_window(native.window)) return std::nullopt;
  switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      return (event->key.state & handed_back_by_input_method) != 0 ? InputOrder::Input::handed_back
                                                                  : InputOrder::Input::key;
    case GDK_BUTTON_PRESS:
      return gtk_get_event_widget(event) == GTK_WIDGET(native.view) ? InputOrder::Input::press
                                                                      : InputOrder::Input::other;
    case GDK_BUTTON_RELEASE:
      return gtk_get_event_widget(event) == GTK_WIDGET(native.view) ? InputOrder::Input::release
                                                                      : InputOrder::Input::other;
    case GDK_FOCUS_CHANGE:
      return InputOrder::Input::focus;
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      return InputOrder::Input::other;
    default:
      return std::nullopt;
  }
}

bool passes_at_once(const WebWindow::Native& native, const GdkEvent* event) {
  if (event->type != GDK_KEY_PRESS || native.at_once_key == 0) return false;
  const guint modifiers = event->key.state & gtk_accelerator_get_default_mod_mask();
  return gdk_keyval_to_lower(event->key.keyval) == native.at_once_key && modifiers == native.at_once_modifiers;
}

void send_focus_change(GtkWidget* widget, bool in) {
  GdkWindow* target = gtk_widget_get_window(widget);
  if (target == nullptr) return;
  GdkEvent* change = gdk_event_new(GDK_FOCUS_CHANGE);
  change->focus_change.window = GDK_WINDOW(g_object_ref(target));
  change->focus_change.send_event = TRUE;
  change->focus_change.in = in ? TRUE : FALSE;
  gtk_widget_send_focus_change(widget, change);
  gdk_event_free(change);
}

// The window's own shortcut that a key press stands for, as its accelerators know it.
std::optional<Accelerator> window_shortcut(const WebWindow::Native& native, const GdkEvent* event) {
  if (event->type != GDK_KEY_PRESS || native.window == nullptr || native.accelerators == nullptr) return std::nullopt;
  const Accelerator shortcut{gdk_keyval_to_lower(event->key.keyval),
                             event->key.state & gtk_accelerator_get_default_mod_mask()};
  guint found = 0;
  gtk_accel_group_query(native.accelerators, shortcut.key, static_cast<GdkModifierType>(shortcut.modifiers), &found);
  if (found == 0) return std::nullopt;
  return shortcut;
}

void activate(const WebWindow::Native& native, Accelerator shortcut) {
  gtk_accel_groups_activate(G_OBJECT(native.window), shortcut.key, static_cast<GdkModifierType>(shortcut.modifiers));
}

// Ends a composition open in the page as when the focus moves to another
// widget: the engine commits what it commits then (a candidate, or the raw
// letters) where it was typed. The page keeps its own focus throughout.
void end_composition(const WebWindow::Native& native) {
  if (native.view == nullptr) return;
  GtkWidget* view = GTK_WIDGET(native.view);
  if (!gtk_widget_has_focus(view)) return;
  send_focus_change(view, false);
  send_focus_change(view, true);
}

// A key press the window runs as one of its menu shortcuts goes to that
// shortcut alone, never to the input method (shortcut_keys.hpp), behind the
// keys typed before it; a composition open in the page ends first, where it
// was typed, unless the command works on the text typed so far. False for
// any other key.
bool run_as_window_shortcut(WebWindow::Native& native, const GdkEvent* event) {
  const std::optional<Accelerator> shortcut = window_shortcut(native, event);
  if (!shortcut) return false;
  if (native.shortcut_keys.take(*shortcut) == ShortcutKeys::Composition::ends) end_composition_in_order(native);
  native.input_order->after_input([&native, shortcut = *shortcut] {
    if (native.window != nullptr) activate(native, shortcut);
  });
  return true;
}

// The shortcut that must be heard whatever waits for the page runs now:
// what it asks for takes its place in the order of the page's input itself.
void run_at_once(const WebWindow::Native& native, GdkEvent* event) {
  const std::optional<Accelerator> shortcut = window_shortcut(native, event);
  if (!shortcut) return static_cast<void>(gtk_main_do_event(event));
  activate(native, *shortcut);
}

ShortcutKeys::Key shortcut_key_kind(const GdkEventKey& key) {
  if (key.type == GDK_KEY_PRESS) return ShortcutKeys::Key::press;
  return key.is_modifier ? ShortcutKeys::Key::modifier_release : ShortcutKeys::Key::other_release;
}

// A key the gate lets on to the input method, unless the window takes it
// for a shortcut or it lets go of the modifiers held for one.
void pass_to_engine_unless_shortcut(WebWindow::Native& native, GdkEvent* event) {
  if (run_as_window_shortcut(native, event)) return;
  if (native.shortcut_keys.passes_engine_by(shortcut_key_kind(event->key))) {
    event->key.state |= passed_by_input_method;
    return static_cast<void>(gtk_main_do_event(event));
  }
  pass_to_engine(native, event);
}

// Tab is the page's own key, never the input method's: the editor keeps it
// and leaves a composition open as it was. Given to it, ibus-libpinyin hides
// its composition and takes the words typed next into it, so that they went
// nowhere the writer could see. Shift+Tab still goes to the engine, which
// passes it on or keeps it: one that saw Shift pressed and let go with
// nothing between would switch to typing Latin letters.
bool page_key(const GdkEvent* event) {
  const guint key = event->key.keyval;
  const guint modifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
  return (key == GDK_KEY_Tab || key == GDK_KEY_KP_Tab) && (event->key.state & modifiers) == 0;
}

// A key that closes what the page shows, confirms it or moves on from a
// control (Escape, Return, Tab) may move the page's focus into a text or
// out of one.
bool moves_focus(const GdkEvent* event) {
  if (event->type != GDK_KEY_PRESS) return false;
  switch (event->key.keyval) {
    case GDK_KEY_Escape:
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
      return true;
    default:
      return false;
  }
}

void pass_to_gtk(GdkEvent* event, gpointer) { gtk_main_do_event(event); }

}  // namespace

// Every event from the display passes here before GTK sees it (events that
// WebKit hands back to GTK do not), so input can wait in the order it came.
void on_display_event(GdkEvent* event, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  const auto input = page_input(*native, event);
  if (!input) return static_cast<void>(gtk_main_do_event(event));
  if (passes_at_once(*native, event)) return run_at_once(*native, event);
  if (native->restart != Restart::none && (*input == InputOrder::Input::key || *input == InputOrder::Input::handed_back)) {
    if (event->type == GDK_KEY_PRESS && !event->key.is_modifier) refuse_key(*native);
    return;
  }
  std::shared_ptr<GdkEvent> copy(gdk_event_copy(event), gdk_event_free);
  const auto pass = [native, copy, input] {
    if (run_as_window_shortcut(*native, copy.get())) return;
    gtk_main_do_event(copy.get());
    if (*input == InputOrder::Input::press || *input == InputOrder::Input::release) watch_press(*native);
  };
  InputOrder& order = *native->input_order;
  const InputOrder::Spot spot = spot_of(event);
  const bool moving = moves_focus(event);
  if (!native->engine_gate || *input == InputOrder::Input::handed_back) return order.input(*input, pass, spot, moving);
  // Keys wait for the input method's sign of life, and all else behind them.
  if (*input != InputOrder::Input::key) {
    return native->engine_gate->other([&order, kind = *input, pass, spot] { order.input(kind, pass, spot); });
  }
  native->engine_gate->key([native, &order, copy, pass, moving](EngineGate::Route route) {
    if (route == EngineGate::Route::plain || page_key(copy.get())) {
      copy->key.state |= passed_by_input_method;
      return order.input(InputOrder::Input::key, pass, {}, moving);
    }
    order.input(InputOrder::Input::engine_key, [native, copy] { pass_to_engine_unless_shortcut(*native, copy.get()); }, {},
                moving);
  });
}

void hand_display_events_to_gtk() { gdk_event_handler_set(pass_to_gtk, nullptr, nullptr); }

// What the display holds already goes the way it would go next: into the
// order of the page's input, or to GTK.
void take_waiting_events(WebWindow::Native& native) {
  if (native.window == nullptr) return;
  GdkDisplay* display = gtk_widget_get_display(native.window);
  while (GdkEvent* event = gdk_display_get_event(display)) {
    on_display_event(event, &native);
    gdk_event_free(event);
  }
}

bool send_watched_marker(WebWindow::Native& native, unsigned mark) {
  if (!send_marker(native, mark)) return false;
  if (native.marker_watch != 0) g_source_remove(native.marker_watch);
  native.watched_mark = mark;
  native.marker_watch = g_timeout_add(marker_patience_ms, on_marker_overdue, &native);
  return true;
}

void forget_press_question(WebWindow::Native& native) {
  if (native.press_question == nullptr) return;
  g_cancellable_cancel(native.press_question);
  g_clear_object(&native.press_question);
}

void behind_held_keys(WebWindow::Native& native, std::function<void()> step) {
  if (!native.engine_gate) return step();
  native.engine_gate->other(std::move(step));
}

// The composition ends where the keys typed before it end, and what follows
// waits for the engine's commit, which some engines send later.
void end_composition_in_order(WebWindow::Native& native) {
  native.input_order->end_composition([&native](InputOrder::Step answered) {
    end_composition(native);
    await_commit(native, std::move(answered));
  });
}

}  // namespace penwick::platform::gui
