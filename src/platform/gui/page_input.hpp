// The order of the page's input: every event from the display reaches the
// page in the order it came, keys behind the input method's answers and
// clicks behind the keys before them (InputOrder, EngineGate), and the
// window's shortcuts take their place among them.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/gui/native_window.hpp"

namespace penwick::platform::gui {

// The display's event handler while the window lives (`data` is its Native).
void on_display_event(GdkEvent* event, gpointer data);
// After the window has gone, events go to GTK as they come.
void hand_display_events_to_gtk();
// What the display holds already joins the order of the page's input.
void take_waiting_events(WebWindow::Native& native);
// Sends the marker `mark` behind the keys passed on, watched until it comes back.
[[nodiscard]] bool send_watched_marker(WebWindow::Native& native, unsigned mark);
// The question whether the page is free, asked about a press it has not reported, is dropped.
void forget_press_question(WebWindow::Native& native);
// Runs `step` behind the keys the input method's gate still holds.
void behind_held_keys(WebWindow::Native& native, std::function<void()> step);
// Ends the engine's open composition where the keys typed before it end;
// what follows waits for the engine's commit.
void end_composition_in_order(WebWindow::Native& native);

}  // namespace penwick::platform::gui
