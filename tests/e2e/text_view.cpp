// A plain GTK text view, the reference for what an input method's keys give
// in any program: the window tests type the same keys into it and into the
// editor. Its text, without a composition's passing text, is written to
// TEXT_FILE whenever it changes; SIGUSR1 empties it, keys untouched.
//
//   penwick_text_view TEXT_FILE
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <cstdio>

namespace {

void on_changed(GtkTextBuffer* buffer, gpointer path) {
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  // Written whole under another name and renamed, so a reader never sees half of it.
  gchar* partial = g_strconcat(static_cast<const char*>(path), ".partial", nullptr);
  if (g_file_set_contents(partial, text, -1, nullptr)) std::rename(partial, static_cast<const char*>(path));
  g_free(partial);
  g_free(text);
}

gboolean on_clear(gpointer buffer) {
  gtk_text_buffer_set_text(static_cast<GtkTextBuffer*>(buffer), "", 0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) return 2;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "text view");
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 160);
  GtkWidget* view = gtk_text_view_new();
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  g_signal_connect(buffer, "changed", G_CALLBACK(on_changed), argv[1]);
  g_unix_signal_add(SIGUSR1, on_clear, buffer);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_main();
  return 0;
}
