#include "platform/gui/engine_watch.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <utility>

#include "platform/gui/main_loop.hpp"

namespace penwick::platform::gui {
namespace {

// Long enough for a daemon held up for a few seconds by a busy machine to
// take the keys typed meanwhile itself; short enough that a stopped one
// leaves the window to the writer again soon.
constexpr guint engine_patience_ms = 4000;

HeldComposition::Key kind_of_key(const GdkEventKey& key) {
  if (key.is_modifier) return HeldComposition::Key::modifier;
  switch (key.keyval) {
    case GDK_KEY_BackSpace: return HeldComposition::Key::erase;
    case GDK_KEY_Escape: return HeldComposition::Key::cancel;
    default: break;
  }
  if ((key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return HeldComposition::Key::shortcut;
  const gunichar character = gdk_keyval_to_unicode(key.keyval);
  return character >= 0x20 && character != 0x7F ? HeldComposition::Key::character : HeldComposition::Key::other;
}

// The key on the keyboard that gives `keyval`, if any.
GdkKeymapKey key_for(GdkWindow* target, guint keyval) {
  GdkKeymapKey found{};
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(target)), keyval, &keys, &count) &&
      count > 0) {
    found = keys[0];
  }
  g_free(keys);
  return found;
}

// A key typed by the window itself, past the input method.
void type_plain(WebWindow::Native& native, GdkWindow* target, guint keyval) {
  for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    std::shared_ptr<GdkEvent> key(new_plain_key(target, type, keyval), gdk_event_free);
    native.input_order->input(InputOrder::Input::key, [key] { gtk_main_do_event(key.get()); });
  }
}

GdkWindow* view_window(const WebWindow::Native& native) {
  return native.view != nullptr ? gtk_widget_get_window(GTK_WIDGET(native.view)) : nullptr;
}

// A key kept from the page goes on to it as it was pressed, modifiers and
// all, past the input method: Ctrl+S saves, Shift+Left selects.
void pass_on_kept_key(WebWindow::Native& native) {
  const std::shared_ptr<GdkEvent> press = std::exchange(native.kept_press, nullptr);
  if (!press) return;
  press->key.state |= passed_by_input_method;
  const std::shared_ptr<GdkEvent> release(gdk_event_copy(press.get()), gdk_event_free);
  release->type = GDK_KEY_RELEASE;
  for (const auto& key : {press, release}) {
    native.input_order->input(InputOrder::Input::key, [key] { gtk_main_do_event(key.get()); });
  }
}

// The engine's composition is dropped, in the module at once and in the
// daemon once it reads its bus again, so that no late answer of the daemon
// brings back letters the window typed itself. The module commits what it
// showed as it drops it (ibus): that commit reaches neither the page nor
// the window's record.
void drop_engine_composition(const WebWindow::Native& native) {
  WebKitInputMethodContext* context =
      native.view != nullptr ? webkit_web_view_get_input_method_context(native.view) : nullptr;
  if (context == nullptr) return;
  const guint committed = g_signal_lookup("committed", WEBKIT_TYPE_INPUT_METHOD_CONTEXT);
  g_signal_handlers_block_matched(context, G_SIGNAL_MATCH_ID, committed, 0, nullptr, nullptr, nullptr);
  webkit_input_method_context_reset(context);
  g_signal_handlers_unblock_matched(context, G_SIGNAL_MATCH_ID, committed, 0, nullptr, nullptr, nullptr);
}

// Whether the module shows a composition in the page.
bool shows_composition(const WebWindow::Native& native) {
  WebKitInputMethodContext* context =
      native.view != nullptr ? webkit_web_view_get_input_method_context(native.view) : nullptr;
  if (context == nullptr) return false;
  gchar* text = nullptr;
  webkit_input_method_context_get_preedit(context, &text, nullptr, nullptr);
  const bool shown = text != nullptr && *text != '\0';
  g_free(text);
  return shown;
}

// What waited for the commit of an ended composition goes on.
void commit_handed_on(WebWindow::Native& native) {
  if (native.commit_patience != 0) g_source_remove(native.commit_patience);
  native.commit_patience = 0;
  if (InputOrder::Step answered = std::exchange(native.commit_awaited, nullptr)) answered();
}

// What a daemon that died or went silent held in its composition comes in
// as plain keys, before the keys that waited for it, in place of what its
// module's fallback committed; then the key kept from the page, unless its
// work was on those letters.
void type_lost_composition(WebWindow::Native& native) {
  const HeldComposition::Lost lost = native.held_composition.take();
  if (!lost.kept_goes_on) native.kept_press = nullptr;
  if (!lost.keys.empty()) drop_engine_composition(native);
  if (GdkWindow* target = view_window(native)) {
    for (int erased = 0; erased < lost.fallback_characters; ++erased) type_plain(native, target, GDK_KEY_BackSpace);
    for (const char32_t character : lost.keys) {
      type_plain(native, target, gdk_unicode_to_keyval(static_cast<guint32>(character)));
    }
  }
  pass_on_kept_key(native);
  commit_handed_on(native);
}

// The view's own handler has handed the text to the page by the next turn.
void on_engine_committed(WebKitInputMethodContext*, const char* text, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  std::unique_ptr<gunichar, decltype(&g_free)> characters(g_utf8_to_ucs4_fast(text, -1, nullptr), g_free);
  native->held_composition.committed(reinterpret_cast<const char32_t*>(characters.get()));
  if (native->commit_awaited) run_on_main([native] { commit_handed_on(*native); });
}

// The view has its input-method context once it is realized.
void on_view_realized(GtkWidget* view, gpointer data) {
  WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(WEBKIT_WEB_VIEW(view));
  if (context != nullptr) g_signal_connect(context, "committed", G_CALLBACK(on_engine_committed), data);
}

// Only a press that the module let through reaches the view's handlers;
// one that its fallback let through may stop here, before the page.
gboolean on_view_key_press(GtkWidget*, GdkEventKey* key, gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  if (native->held_composition.keep_from_page()) {
    native->kept_press.reset(gdk_event_copy(reinterpret_cast<GdkEvent*>(key)), gdk_event_free);
    return TRUE;
  }
  native->press_reached_view = true;
  return FALSE;
}

// The daemon answered after a key in doubt: a key kept from the page was
// the engine's to pass on, and goes on now as it was pressed, before the
// keys that waited.
void engine_answered(WebWindow::Native& native) {
  if (native.held_composition.engine_alive()) pass_on_kept_key(native);
}

// The window goes on without the daemon as if it had died: what it held
// comes in now, before the keys that waited, and a key in doubt counts as
// its death.
gboolean on_engine_overdue(gpointer data) {
  auto* native = static_cast<WebWindow::Native*>(data);
  native->engine_patience = 0;
  type_lost_composition(*native);
  native->engine_gate->overdue();
  return G_SOURCE_REMOVE;
}

// A daemon seen to go between questions: what it held comes in at once.
void engine_went(WebWindow::Native& native) {
  type_lost_composition(native);
  native.engine_gate->gone();
}

void start_patience(WebWindow::Native& native) {
  native.engine_patience = g_timeout_add(engine_patience_ms, on_engine_overdue, &native);
}

// The patience runs while questions are out, from the last answer or the
// first question since.
void watch_patience(WebWindow::Native& native) {
  if (native.engine_patience != 0) g_source_remove(native.engine_patience);
  native.engine_patience = 0;
  if (native.engine_gate->questions_out()) start_patience(native);
}

void ask_engine(WebWindow::Native& native, EngineGate::Question question) {
  if (native.engine_patience == 0) start_patience(native);
  native.engine_probe->ask([raw = &native, question](EngineProbe::Answer answer) {
    if (answer == EngineProbe::Answer::alive) {
      if (!raw->engine_gate->stale(question)) engine_answered(*raw);
      raw->engine_gate->alive(question);
    } else {
      type_lost_composition(*raw);
      raw->engine_gate->gone(question);
    }
    watch_patience(*raw);
  });
}

}  // namespace

GdkEvent* new_plain_key(GdkWindow* target, GdkEventType type, guint keyval) {
  const GdkKeymapKey on_keyboard = key_for(target, keyval);
  GdkEvent* key = gdk_event_new(type);
  key->key.window = GDK_WINDOW(g_object_ref(target));
  key->key.time = GDK_CURRENT_TIME;
  key->key.state = passed_by_input_method;
  key->key.keyval = keyval;
  key->key.hardware_keycode = static_cast<guint16>(on_keyboard.keycode);
  key->key.group = static_cast<guint8>(on_keyboard.group);
  gdk_event_set_device(key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(target))));
  return key;
}

void watch_engine(WebWindow::Native& native) {
  native.engine_probe = EngineProbe::for_current_module();
  if (!native.engine_probe) return;
  // Behind what is ready now: the display events and what D-Bus delivered.
  native.engine_gate = std::make_unique<EngineGate>(
      [raw = &native](EngineGate::Question question) { ask_engine(*raw, question); }, run_on_main);
  native.engine_probe->watch([raw = &native] { engine_went(*raw); });
  g_signal_connect_after(native.view, "realize", G_CALLBACK(on_view_realized), &native);
  g_signal_connect(native.view, "key-press-event", G_CALLBACK(on_view_key_press), &native);
}

void stop_watching_engine(WebWindow::Native& native) {
  if (native.engine_patience != 0) g_source_remove(native.engine_patience);
  native.engine_patience = 0;
  if (native.commit_patience != 0) g_source_remove(native.commit_patience);
  native.commit_patience = 0;
}

// A daemon that commits nothing for the ended composition holds up the
// keys after it no longer than one that does not answer a key.
void await_commit(WebWindow::Native& native, InputOrder::Step answered) {
  if (!native.engine_gate || !native.held_composition.commit_to_come(shows_composition(native))) return answered();
  commit_handed_on(native);
  native.commit_awaited = std::move(answered);
  native.commit_patience = g_timeout_add(
      engine_patience_ms,
      [](gpointer data) {
        auto* raw = static_cast<WebWindow::Native*>(data);
        raw->commit_patience = 0;
        commit_handed_on(*raw);
        return G_SOURCE_REMOVE;
      },
      &native);
}

// A press that the engine takes never reaches the view: its module takes it
// first. Noted before it goes, as the engine may commit while it answers.
void pass_to_engine(WebWindow::Native& native, GdkEvent* event) {
  if (event->type != GDK_KEY_PRESS) return static_cast<void>(gtk_main_do_event(event));
  native.held_composition.to_engine(kind_of_key(event->key), gdk_keyval_to_unicode(event->key.keyval));
  native.press_reached_view = false;
  gtk_main_do_event(event);
  native.held_composition.press_ended(native.press_reached_view);
  if (native.held_composition.in_doubt()) native.engine_gate->doubt();
}

}  // namespace penwick::platform::gui
