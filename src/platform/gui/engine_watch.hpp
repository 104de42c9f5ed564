// The window's watch over the input-method daemon that GTK's module talks
// to: keys reach the module only while the daemon shows signs of life
// (EngineGate), and what a daemon that died held in its composition comes
// in as plain keys. Nothing is watched without a known module (ibus, fcitx).
#pragma once

#include <gtk/gtk.h>

#include "platform/gui/native_window.hpp"

namespace penwick::platform::gui {

// A key that carries this modifier bit passes the input-method modules of
// ibus and fcitx unseen, as a plain key; they mark the keys they hand back so.
inline constexpr guint passed_by_input_method = 1U << 25;

// A new key event for `target` that passes the input method as a plain key,
// from the keyboard's key for `keyval` where it has one (editing keys such
// as BackSpace find their command through it). Free it with gdk_event_free.
[[nodiscard]] GdkEvent* new_plain_key(GdkWindow* target, GdkEventType type, guint keyval);

// Starts the watch for the window's view, once it is made.
void watch_engine(WebWindow::Native& native);
// Ends it before the window goes.
void stop_watching_engine(WebWindow::Native& native);
// Hands the key event to GTK, through the module, noting what the engine
// may hold of it in a composition.
void pass_to_engine(WebWindow::Native& native, GdkEvent* event);
// The window has just ended the engine's composition: `answered` is called
// once what the engine commits for it has been handed to the page, at once
// when the engine holds no letters or its module stopped showing the
// composition as the focus moved (the page keeps what it showed, and the
// engine commits nothing more), or when the daemon is found gone or silent
// past its patience (its letters then come as plain keys, after it).
void await_commit(WebWindow::Native& native, InputOrder::Step answered);

}  // namespace penwick::platform::gui
