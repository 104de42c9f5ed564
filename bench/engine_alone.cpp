// What an input method's engine costs any program, the peer of the window
// typed through one (engine_typing.hpp): a window with one focusable view and
// an input-method context, drawing nothing. Every printable key pressed is
// timed from the moment the program reads it from the display, before GTK
// hands it on, to the engine's first answer after it: a preedit or a commit.
//
//   engine_alone KEYS_FILE COMMITTED_FILE
//
// Each key answered is appended to KEYS_FILE as a line "character read
// answered": the character's code, then the two moments in nanoseconds of
// std::chrono::steady_clock (the monotonic clock, which the bench reads too).
// What the engine commits is appended to COMMITTED_FILE.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Pressed {
  gunichar character;
  long long read;
};

struct View {
  std::FILE* keys;
  std::FILE* committed;
  std::vector<Pressed> waiting;  // keys read but not answered yet
};

// In the mode that answers keys in order, the engine's answer to a key comes
// before the next key is read. Keys that should still wait together all take
// the first answer.
void answered(View& view) {
  const long long at = now_ns();
  for (const Pressed& key : view.waiting) std::fprintf(view.keys, "%u %lld %lld\n", key.character, key.read, at);
  view.waiting.clear();
  std::fflush(view.keys);
}

void on_commit(GtkIMContext*, const gchar* text, gpointer data) {
  auto& view = *static_cast<View*>(data);
  std::fputs(text, view.committed);
  std::fflush(view.committed);
  answered(view);
}

void on_preedit_changed(GtkIMContext*, gpointer data) { answered(*static_cast<View*>(data)); }

// Every event passes here first: a key the input method takes before the
// view sees it is timed too.
void on_event(GdkEvent* event, gpointer data) {
  if (event->type == GDK_KEY_PRESS) {
    const gunichar character = gdk_keyval_to_unicode(event->key.keyval);
    if (character >= 0x20 && character < 0x7f) static_cast<View*>(data)->waiting.push_back({character, now_ns()});
  }
  gtk_main_do_event(event);
}

gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer input_method) {
  return gtk_im_context_filter_keypress(GTK_IM_CONTEXT(input_method), event);
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer input_method) {
  gtk_im_context_focus_in(GTK_IM_CONTEXT(input_method));
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer input_method) {
  gtk_im_context_focus_out(GTK_IM_CONTEXT(input_method));
  return FALSE;
}

void on_realize(GtkWidget* widget, gpointer input_method) {
  gtk_im_context_set_client_window(GTK_IM_CONTEXT(input_method), gtk_widget_get_window(widget));
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 3) return 2;
  View view{std::fopen(argv[1], "a"), std::fopen(argv[2], "a"), {}};
  if (view.keys == nullptr || view.committed == nullptr) return 2;
  GtkIMContext* input_method = gtk_im_multicontext_new();
  g_signal_connect(input_method, "commit", G_CALLBACK(on_commit), &view);
  g_signal_connect(input_method, "preedit-changed", G_CALLBACK(on_preedit_changed), &view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "engine alone");
  gtk_window_set_default_size(GTK_WINDOW(window), 240, 120);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_can_focus(area, TRUE);
  gtk_widget_add_events(area, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(area, "realize", G_CALLBACK(on_realize), input_method);
  g_signal_connect(area, "focus-in-event", G_CALLBACK(on_focus_in), input_method);
  g_signal_connect(area, "focus-out-event", G_CALLBACK(on_focus_out), input_method);
  g_signal_connect(area, "key-press-event", G_CALLBACK(on_key), input_method);
  g_signal_connect(area, "key-release-event", G_CALLBACK(on_key), input_method);
  gtk_container_add(GTK_CONTAINER(window), area);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  gdk_event_handler_set(on_event, &view, nullptr);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(area);
  gtk_main();
  return 0;
}
