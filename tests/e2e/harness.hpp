// Driving the real application window in end-to-end tests: each AppRun starts
// the test program under the X display the test run provides (Xvfb with a
// window manager), with a home folder of its own, and talks to the page
// through the program's control socket. Waits are on conditions, never on
// fixed sleeps, and every wait has a time limit: a page that stops answering
// fails the call instead of hanging the run. The program ends with its driver
// on every exit: killed and reaped by the destructor, and killed by the kernel
// when the driver dies first (a crash, an uncaught exception, a signal).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "json/value.hpp"

namespace penwick::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long one page call may take unless its caller says otherwise.
inline constexpr std::chrono::milliseconds page_call_limit = 30s;

// The folders of one user: HOME and the XDG folders below it.
struct Profile {
  fs::path home;
  [[nodiscard]] fs::path app_folder() const { return home / "data" / "app.penwick.writer"; }
  [[nodiscard]] fs::path library() const { return home / "Documents" / "Penwick" / "文稿箱"; }
  [[nodiscard]] fs::path startup_log() const { return home / "state" / "Penwick" / "startup.log"; }
};

// Runs a shell command line; its standard output (trailing line end removed).
[[nodiscard]] std::string run_command(const std::string& command_line);
// A JavaScript string literal holding `text`, for page expressions.
[[nodiscard]] std::string js_literal(std::string_view text);

// Polls `condition` until it holds or `limit` passes; whether it held.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// `strings` as exec takes them: C strings pointing into `strings`, then a null.
[[nodiscard]] std::vector<char*> exec_strings(std::vector<std::string>& strings);
// What a program needs from the driver's environment to show on the test
// display: DISPLAY, XAUTHORITY, PATH, GDK_SCALE and LANG, where set.
[[nodiscard]] std::vector<std::string> display_environment();
// Starts the program `arguments` names first with exactly `environment`,
// its output and errors into `output_file`; it is killed with its driver
// when the driver dies first. The process id.
[[nodiscard]] pid_t start_with_driver(std::vector<std::string> arguments, std::vector<std::string> environment,
                                      const std::string& output_file);

class AppRun {
 public:
  // Starts the program for `profile` with `arguments`; waits for the page
  // to be reachable unless `wait_for_page` is false.
  explicit AppRun(const Profile& profile, std::vector<std::string> arguments = {}, bool wait_for_page = true,
                  std::vector<std::string> extra_environment = {});
  ~AppRun();  // kills the program if it still runs
  AppRun(const AppRun&) = delete;
  AppRun& operator=(const AppRun&) = delete;

  // Runs `body` as an async function in the page; the JSON text of its result,
  // or why there is none: the page threw, the program ended, or no answer
  // came within `limit` (the connection is then dropped, so that the late
  // answer cannot be taken for the next call's).
  [[nodiscard]] std::expected<std::string, std::string> try_eval(std::string_view body,
                                                                 std::chrono::milliseconds limit = page_call_limit);
  // The same; fails the test (and answers "") when there is no result.
  std::string eval(std::string_view body, std::chrono::milliseconds limit = page_call_limit);
  // The same, parsed.
  json::Value eval_value(std::string_view body, std::chrono::milliseconds limit = page_call_limit);
  // Polls the page until `expression` is true, for at most `limit` in all.
  bool page_eventually(std::string_view expression, std::chrono::milliseconds limit = 20s);

  // The page asks for "close" by its own call; a key sent once this call's
  // answer is in sets it off, so the window's end never overtakes the answer.
  void close_by_page_call();

  void send_signal(int signal_number);
  // The exit code once the program has ended; none when it still runs after `limit`.
  std::optional<int> wait_exit(std::chrono::milliseconds limit = 20s);
  [[nodiscard]] bool running();

  // The X window id of the program's main window; "" when none shows within 20 s.
  std::string window_id();
  // How many of the program's windows are mapped (the main window, pop-ups, dialogs).
  int visible_windows();
  [[nodiscard]] pid_t pid() const { return pid_; }
  // The process of the program's page (WebKit's web process); -1 when none runs.
  [[nodiscard]] pid_t page_process();
  [[nodiscard]] const std::string& output_file() const { return output_; }

 private:
  bool connect_control();
  void drop_control();

  Profile profile_;
  pid_t pid_ = -1;
  int socket_ = -1;
  std::optional<int> exit_code_;
  std::string socket_path_;
  std::string output_;
};

// The file name of the welcome letter in a new library.
inline const fs::path welcome_letter = "写给用户的一封信.md";
// Whether `path` exists and holds `text`.
[[nodiscard]] bool file_contains(const fs::path& path, const std::string& text);
// The size bands stored in the manifest of the library folder `root` for the
// document `rel`, as "from-to:value" joined by spaces; "" when there are none.
[[nodiscard]] std::string stored_size_bands(const fs::path& root, const std::string& rel);
// Puts the caret at the end of the open text, gives the window the keyboard and types `text` there.
void type_at_end(AppRun& app, const std::string& text);

// A pause as xdotool's sleep takes it: seconds with a fraction.
inline std::string seconds_text(std::chrono::milliseconds pause) { return std::to_string(pause.count() / 1000.0); }

// Runs xdotool `actions` after giving the test window the keyboard.
void in_window(AppRun& app, const std::string& actions);
// Presses keys, given by xdotool's names ("ctrl+z Return").
void press_keys(AppRun& app, const std::string& names);
// Types `text` into the window quickly and runs xdotool `then` right after,
// with no pause, so the last keys are still on their way to the page.
void type_then(AppRun& app, const std::string& text, const std::string& then);
// A point of the first element matching `selector`, in window coordinates
// (the page fills the window): the middle across, `share` of its height down.
// When nothing matches, the test fails and the point is (0, 0).
struct Point {
  int x = 0;
  int y = 0;
};
[[nodiscard]] Point point_in(AppRun& app, const std::string& selector, double share = 0.5);
// Moves the real pointer to `at` and runs `then` there ("click 1", "mousedown 1").
void pointer_at(AppRun& app, Point at, const std::string& then);
// The xdotool actions of `pointer_at`, to run after others (`type_then`).
[[nodiscard]] std::string pointer_command(AppRun& app, Point at, const std::string& then);
// The xdotool actions that press on the element `from` matches, travel in
// small steps and release at `share` of the height of the one `onto` matches.
[[nodiscard]] std::string drag_command(AppRun& app, const std::string& from, const std::string& onto, double share);
// A real click ("click 1", "click --repeat 2 1", "click 3") on the centre of the element `selector` matches;
// none, and the test fails, when nothing matches.
void click_on(AppRun& app, const std::string& selector, const std::string& clicks = "click 1");

// Answers the native dialog titled `title` by typing `name` into its location field, and waits until it has closed.
void answer_dialog(const std::string& title, const std::string& name);
// Types `name` into the location field of the native dialog titled `title`;
// the dialog's window, "" (and the test fails) when none opened.
[[nodiscard]] std::string fill_dialog(const std::string& title, const std::string& name);
// The xdotool actions that click the dialog's main button (Open, Save) at
// its bottom right, as a writer does, to run with others.
[[nodiscard]] std::string click_dialog_button(const std::string& dialog);

// Drags `files` from another program's window, as from a file manager, and
// drops them at `onto` in window coordinates; whether a target took the drop.
[[nodiscard]] bool drop_files_from_another_program(AppRun& app, const std::vector<fs::path>& files, Point onto);

// Where a window lies on the screen, and its size.
struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
[[nodiscard]] Box window_box(const std::string& window);
// The program's mapped window that is not `main_window`: a pop-up.
[[nodiscard]] std::string popup_window(const std::string& main_window);
// Whether the pop-up besides `app`'s window lies wholly inside that window.
[[nodiscard]] bool popup_inside_window(AppRun& app);

// The folder of the page's build that the program carries.
[[nodiscard]] fs::path built_page_folder();
// The test program.
[[nodiscard]] fs::path test_program();
// The commands without a window (penwick-call).
[[nodiscard]] fs::path command_program();
// A PNG of the whole screen under build/ (the test run's artefacts).
void screenshot(const std::string& name);

}  // namespace penwick::e2e
