#include "platform/gui/main_loop.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <array>
#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

namespace penwick::platform::gui {
namespace {

std::atomic<bool> loop_ended{false};
int loop_exit_code = 0;
std::thread::id main_thread_id;
std::function<void(ExitSignal)> signal_handler;

gboolean run_queued(gpointer data) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  if (!loop_ended) (*work)();
  return G_SOURCE_REMOVE;
}

gboolean on_unix_signal(gpointer data) {
  const auto which = static_cast<ExitSignal>(GPOINTER_TO_INT(data));
  if (signal_handler) signal_handler(which);
  return G_SOURCE_CONTINUE;
}

// An input method (ibus, fcitx) answers each key before the window goes on:
// otherwise it hands keys back later, behind a click or a command that came
// after them. A writer who chose otherwise keeps that choice. Their GTK
// modules read these on loading.
constexpr std::array answer_in_order{"IBUS_ENABLE_SYNC_MODE", "FCITX_ENABLE_SYNC_MODE"};
std::string input_method_choices;

bool answers_at_once(const std::string& value) {
  for (const char* off : {"", "0", "false", "no", "off"}) {
    if (g_ascii_strcasecmp(value.c_str(), off) == 0) return true;
  }
  return false;
}

void ask_input_methods_for_answers_in_order() {
  input_method_choices.clear();
  for (const char* name : answer_in_order) {
    const char* chosen = g_getenv(name);
    if (chosen == nullptr) g_setenv(name, "1", TRUE);
    const std::string value = g_getenv(name);
    if (!input_method_choices.empty()) input_method_choices += "; ";
    input_method_choices += std::string(name) + "=" + value + (chosen != nullptr ? " (the writer's)" : " (Penwick's)") +
                            (answers_at_once(value) ? ": keys answered later" : ": keys answered in order");
  }
}

}  // namespace

bool open_display() {
  main_thread_id = std::this_thread::get_id();
  ask_input_methods_for_answers_in_order();
  return gtk_init_check(nullptr, nullptr);
}

std::string input_method_modes() { return "input methods: " + input_method_choices; }

int run_main_loop() {
  main_thread_id = std::this_thread::get_id();
  gtk_main();
  loop_ended = true;
  // Drain what is still queued: each item is destroyed without running, which
  // breaks the promises its waiters hold.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return loop_exit_code;
}

void quit_main_loop(int exit_code) {
  loop_exit_code = exit_code;
  if (gtk_main_level() > 0) gtk_main_quit();
}

void run_on_main(std::function<void()> work) {
  if (loop_ended) return;
  auto* queued = new std::function<void()>(std::move(work));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, queued, nullptr);
}

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

void watch_exit_signals(std::function<void(ExitSignal)> on_signal) {
  signal_handler = std::move(on_signal);
  g_unix_signal_add(SIGTERM, on_unix_signal, GINT_TO_POINTER(static_cast<int>(ExitSignal::terminate)));
  g_unix_signal_add(SIGINT, on_unix_signal, GINT_TO_POINTER(static_cast<int>(ExitSignal::interrupt)));
  g_unix_signal_add(SIGHUP, on_unix_signal, GINT_TO_POINTER(static_cast<int>(ExitSignal::hang_up)));
}

}  // namespace penwick::platform::gui
