// The GTK objects behind a WebWindow, shared by the files of this layer that
// work on the same window (menus, dialogs). Not included outside
// src/platform/gui.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/gui/engine_gate.hpp"
#include "platform/gui/engine_probe.hpp"
#include "platform/gui/held_composition.hpp"
#include "platform/gui/input_order.hpp"
#include "platform/gui/shortcut_keys.hpp"
#include "platform/gui/web_window.hpp"

namespace penwick::platform::gui {

struct WebWindow::Native {
  Handlers handlers;
  std::string origin;  // "penwick://localhost/": navigation stays inside it
  WebKitWebContext* context = nullptr;
  GtkWidget* window = nullptr;  // null once destroyed
  WebKitWebView* view = nullptr;
  GtkAccelGroup* accelerators = nullptr;  // owned by the window
  bool page_loaded = false;
  bool awaiting_drop = false;
  int last_width = 0;
  int last_height = 0;
  std::unique_ptr<InputOrder> input_order;
  std::unique_ptr<EngineProbe> engine_probe;  // none without a known input method
  std::unique_ptr<EngineGate> engine_gate;    // with the probe only
  guint engine_patience = 0;                  // the timer of the probe's last question, while it runs
  HeldComposition held_composition;
  bool press_reached_view = false;            // the key press passed to the engine went on to the view
  std::shared_ptr<GdkEvent> kept_press;       // a press kept from the page while in doubt
  guint marker_watch = 0;  // the timer of the last marker sent, while it runs
  unsigned watched_mark = 0;
  guint press_watch = 0;   // the timer of the last press or release passed to the page, while it runs
  GCancellable* press_question = nullptr;  // whether the page runs scripts again, asked as that timer ran out
  bool page_free_since_press = false;      // the page answered it: when the timer runs out again, what waited goes on
  InputOrder::Step commit_awaited;  // called once the engine's commit for an ended composition is handed on
  guint commit_patience = 0;        // its timer, while it runs
  std::string restart_uri;
  std::string restart_held_uri;
  // While the page restarts, the window covers it and refuses keys.
  enum class Restart { none, reopening, held, failed } restart = Restart::none;
  gint64 reopened_at = 0;  // monotonic µs when a restarted page reported back; 0 before
  GtkWidget* cover = nullptr;  // owned by the window
  GtkLabel* cover_message = nullptr;
  GtkLabel* cover_refusal = nullptr;
  CoverTexts cover_texts;
  guint at_once_key = 0;  // the shortcut that skips what waits; none when 0
  guint at_once_modifiers = 0;
  ShortcutKeys shortcut_keys;
  struct Press {
    guint button = 0;
    double x_root = 0;
    double y_root = 0;
    guint32 time = 0;
    bool known = false;
  } last_press;
};

}  // namespace penwick::platform::gui
