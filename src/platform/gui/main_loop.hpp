// The GTK main loop: the one thread that owns every window, menu and dialog.
// Work from other threads reaches it only through `run_on_main`; replies to
// the page are finished there too.
#pragma once

#include <functional>
#include <string>

namespace penwick::platform::gui {

// Opens the display. False when there is none (no X server, or GTK refused):
// the caller then reports on standard error instead of in a window.
[[nodiscard]] bool open_display();

// For the start-up log: how the input methods are asked to answer keys, and
// whether that was the writer's choice or the program's.
[[nodiscard]] std::string input_method_modes();

// Runs the loop until `quit_main_loop`; returns the code given there.
[[nodiscard]] int run_main_loop();

// Ends `run_main_loop` with `exit_code` once the current callback returns.
void quit_main_loop(int exit_code);

// Queues `work` to run on the main thread, in the order of the calls. Work
// queued after the loop ended never runs; it is destroyed instead, so a
// waiter must hold something that notices (a promise it breaks, a flag).
void run_on_main(std::function<void()> work);

// True on the thread that runs the loop.
[[nodiscard]] bool on_main_thread();

enum class ExitSignal { terminate, interrupt, hang_up };

// Calls `on_signal` on the main thread for every SIGTERM, SIGINT and SIGHUP
// instead of ending the process.
void watch_exit_signals(std::function<void(ExitSignal)> on_signal);

}  // namespace penwick::platform::gui
