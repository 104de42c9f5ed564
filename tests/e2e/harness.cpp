/*
 * Drives the program under test from outside. AppRun starts it in a fresh home with its own
 * control socket, sends page scripts to it as length-prefixed frames over a Unix socket, and kills
 * it on destruction. try_eval carries each script, and eval, eval_value and page_eventually build
 * on it. Pointer and keyboard go through xdotool command lines run in a shell; most of them first
 * activate the main window found by window_id. Pointer helpers turn a CSS selector into window
 * coordinates by asking the page for the element's bounding box.
 */
#include "harness.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {

// Runs the line through the shell and returns its standard output without trailing newlines and
// carriage returns, so a window id printed by xdotool can be spliced straight into the next
// command. A failed popen gives an empty string, the same as a command that printed nothing, and
// the exit status is dropped.
std::string run_command(const std::string& command_line) {
  std::string output;
  FILE* pipe = ::popen(command_line.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> chunk;
  std::size_t read = 0;
  while ((read = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), read);
  ::pclose(pipe);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

// A JSON string is also a JavaScript string literal, so names and CJK text quoted here can be
// spliced into page scripts as they are.
std::string js_literal(std::string_view text) {
  std::string literal;
  json::append_quoted(literal, text);
  return literal;
}

bool file_contains(const fs::path& path, const std::string& text) {
  return fs::exists(path) && penwick::testing::read_bytes(path).find(text) != std::string::npos;
}

// Follows typography, then rel, then styles, then size in the manifest and prints each band as
// from-to:value, spaced apart; two bands give, say, "0-12:18 12-40:16". No manifest or any missing
// key gives "", and a manifest that does not parse gives a message instead.
std::string stored_size_bands(const fs::path& root, const std::string& rel) {
  const fs::path manifest = root / ".novel" / "manifest.json";
  if (!fs::exists(manifest)) return "";
  auto parsed = json::parse_json(penwick::testing::read_bytes(manifest));
  if (!parsed) return "unreadable manifest: " + parsed.error();
  std::optional<json::Value> bands = *parsed;
  for (const std::string_view key : std::array<std::string_view, 4>{"typography", rel, "styles", "size"}) {
    bands = json::find_member(*bands, key);
    if (!bands) return "";
  }
  std::ostringstream shown;
  for (const json::Value& band : bands->items()) {
    // tellp is 0 only before the first band, so spaces fall between bands only.
    if (shown.tellp() > 0) shown << ' ';
    // Each band is taken to hold from, to and value.
    const auto position = [&](std::string_view key) { return static_cast<std::size_t>(json::find_member(band, key)->number()); };
    shown << position("from") << '-' << position("to") << ':' << json::find_member(band, "value")->number();
  }
  return shown.str();
}

// The text goes inside single quotes on a shell line, so it must hold no single quote.
void type_at_end(AppRun& app, const std::string& text) {
  app.eval(R"(const view = document.querySelector('.cm-content');
              view.focus();
              const selection = getSelection();
              selection.selectAllChildren(view);
              selection.collapseToEnd();
              return null;)");
  // Beyond the DOM selection, ctrl+End goes to the editor as a key; --clearmodifiers keeps a held
  // modifier from turning it into another shortcut.
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " key --clearmodifiers ctrl+End"));
  // No windowactivate here: the typing goes to whatever window the previous call activated.
  static_cast<void>(run_command("xdotool type --delay 20 '" + text + "'"));
}

void in_window(AppRun& app, const std::string& actions) {
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " " + actions));
}

void press_keys(AppRun& app, const std::string& names) { in_window(app, "key --clearmodifiers " + names); }

// `type` takes every argument after it as text: `then` needs a call of its own.
void type_then(AppRun& app, const std::string& text, const std::string& then) {
  // Joined by &&, the second call runs only if the first one succeeded.
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " type --delay 5 '" + text +
                                "' && xdotool " + then));
}

namespace {

// The point at `share` of the height of the element `selector` matches, on its
// centre line; none, and the test failed, when nothing matches.
std::optional<Point> find_point(AppRun& app, const std::string& selector, double share) {
  // x is always the centre; y is at `share` of the height, so 0.5 is the centre and 0.6 of a 30 px
  // row lies 18 px below its top.
  const auto box = app.eval_value("const element = document.querySelector(" + js_literal(selector) + "); if (!element) return null;"
                                  "const box = element.getBoundingClientRect(); return [Math.round(box.x + box.width / 2), "
                                  "Math.round(box.y + box.height * " + std::to_string(share) + ")];");
  if (!box.is(json::Kind::array)) {
    ADD_FAILURE() << "no element matches " << selector;
    return std::nullopt;
  }
  return Point{static_cast<int>(box.items()[0].number()), static_cast<int>(box.items()[1].number())};
}

}  // namespace

// After the failure is reported, the origin stands in so that callers can still build a command.
Point point_in(AppRun& app, const std::string& selector, double share) { return find_point(app, selector, share).value_or(Point{}); }

std::string pointer_command(AppRun& app, Point at, const std::string& then) {
  return "mousemove --window " + app.window_id() + " " + std::to_string(at.x) + " " + std::to_string(at.y) + " " + then;
}

void pointer_at(AppRun& app, Point at, const std::string& then) { in_window(app, pointer_command(app, at, then)); }

// The target is measured before the press. The 6 px move after the press starts the drag, and the
// 1 px nudge over the target, between pauses, gives the page a last motion to answer before the
// release.
std::string drag_command(AppRun& app, const std::string& from, const std::string& onto, double share) {
  const Point target = point_in(app, onto, share);
  return pointer_command(app, point_in(app, from),
                         "mousedown 1 mousemove_relative --sync 0 6 sleep 0.1 " +
                             pointer_command(app, target, "sleep 0.2 mousemove_relative --sync 1 0 sleep 0.2 mouseup 1"));
}

// When nothing matches, the failure has been reported and no click is sent.
void click_on(AppRun& app, const std::string& selector, const std::string& clicks) {
  if (const auto at = find_point(app, selector, 0.5)) pointer_at(app, *at, clicks);
}

// --sync blocks until a visible window is titled exactly `title`. The id is returned so the caller
// can press or click in it; it is empty when the dialog never opened.
std::string fill_dialog(const std::string& title, const std::string& name) {
  const std::string dialog = run_command("xdotool search --sync --onlyvisible --name '^" + title + "$' | head -n 1");
  if (dialog.empty()) {
    ADD_FAILURE() << "the dialog " << title << " never opened";
    return dialog;
  }
  static_cast<void>(run_command("xdotool windowactivate --sync " + dialog + " key ctrl+l"));
  static_cast<void>(run_command("xdotool type --delay 20 '" + name + "'"));
  return dialog;
}

// Return accepts the dialog, and the wait succeeds only once no visible window with that title is
// left.
void answer_dialog(const std::string& title, const std::string& name) {
  if (fill_dialog(title, name).empty()) return;
  static_cast<void>(run_command("xdotool key Return"));
  const std::string search = "xdotool search --onlyvisible --name '^" + title + "$'";
  EXPECT_TRUE(eventually([&] { return run_command(search).empty(); })) << "the dialog " << title << " never closed";
}

// mousemove without --window is in screen coordinates: a dialog at 100,100 sized 600×400 gives
// 650,455, 50 px in from its right edge and 45 px up from its bottom.
std::string click_dialog_button(const std::string& dialog) {
  const Box box = window_box(dialog);
  return "mousemove " + std::to_string(box.x + box.width - 50) + " " + std::to_string(box.y + box.height - 45) + " click 1";
}

// Spawns the drag source with the file paths as its arguments and this process's environment, then
// drags from its window onto `onto` in the program's window. Success means the source exited by
// itself with status 0 within 10 s.
bool drop_files_from_another_program(AppRun& app, const std::vector<fs::path>& files, Point onto) {
  std::vector<std::string> arguments{PENWICK_FILE_DRAG_SOURCE};
  for (const fs::path& file : files) arguments.push_back(file.string());
  pid_t source = -1;
  if (::posix_spawn(&source, arguments[0].c_str(), nullptr, nullptr, exec_strings(arguments).data(), environ) != 0) {
    return false;
  }
  std::string source_window;
  // The result of the wait is not checked: a source that never shows a window leaves source_window
  // empty.
  eventually([&] {
    source_window = run_command("xdotool search --onlyvisible --pid " + std::to_string(source) + " 2>/dev/null | head -n 1");
    return !source_window.empty();
  });
  // The source starts a drag only on motion that follows the press a moment
  // later, and drops only once the target has answered the last motion over
  // it: a release before that answer cancels the drag.
  static_cast<void>(run_command("xdotool mousemove --window " + source_window + " 80 80 mousedown 1 sleep 0.2 "
                                "mousemove_relative --sync 8 8 sleep 0.1 mousemove_relative --sync 8 8 sleep 0.1 "
                                "mousemove --window " + app.window_id() + " " + std::to_string(onto.x) + " " +
                                std::to_string(onto.y) + " sleep 0.3 mousemove_relative --sync 1 0 sleep 0.3 mouseup 1"));
  // A source still running after 10 s is killed and reaped, so it leaves no zombie, and the drop
  // counts as failed.
  int status = 0;
  if (!eventually([&] { return ::waitpid(source, &status, WNOHANG) == source; }, 10s)) {
    ::kill(source, SIGKILL);
    ::waitpid(source, &status, 0);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

fs::path built_page_folder() { return PENWICK_WEB_DIST; }
fs::path test_program() { return PENWICK_E2E_APP; }
fs::path command_program() { return PENWICK_CALL; }

// Reads the KEY=value lines that --shell prints; a field missing from the output comes back as -1.
Box window_box(const std::string& window) {
  const std::string shown = run_command("xdotool getwindowgeometry --shell " + window);
  const auto value = [&](const std::string& name) {
    std::smatch found;
    return std::regex_search(shown, found, std::regex(name + "=(-?\\d+)")) ? std::stoi(found[1]) : -1;
  };
  return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

// The first visible window of the program's class that is not the main one; "" when there is none.
std::string popup_window(const std::string& main_window) {
  std::istringstream listed(run_command("xdotool search --onlyvisible --class " + test_program().filename().string()));
  for (std::string window; std::getline(listed, window);) {
    if (window != main_window) return window;
  }
  return "";
}

// Edges may touch: a pop-up flush with the window's border still counts as inside.
bool popup_inside_window(AppRun& app) {
  const Box window = window_box(app.window_id());
  const Box popup = window_box(popup_window(app.window_id()));
  return popup.x >= window.x && popup.y >= window.y && popup.x + popup.width <= window.x + window.width &&
         popup.y + popup.height <= window.y + window.height;
}

// The root window is captured with ImageMagick's import into the build folder; a failed capture is
// ignored.
void screenshot(const std::string& name) {
  const fs::path target = fs::path(PENWICK_BUILD_DIR) / "screenshots" / (name + ".png");
  fs::create_directories(target.parent_path());
  [[maybe_unused]] auto shot = run_command("import -window root '" + target.string() + "' 2>/dev/null");
}

// The pointers aim into the strings' own buffers and end with the null that execve and posix_spawn
// need, so they hold only while `strings` lives unchanged.
std::vector<char*> exec_strings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Only those of the five variables that are set are passed on; everything else about the driver's
// environment is left out.
std::vector<std::string> display_environment() {
  std::vector<std::string> environment;
  for (const char* inherited : {"DISPLAY", "XAUTHORITY", "PATH", "GDK_SCALE", "LANG"}) {
    if (const char* value = std::getenv(inherited)) environment.push_back(std::string(inherited) + "=" + value);
  }
  return environment;
}

// Forks and execs the program with exactly the given environment, with its stdout and stderr sent
// to output_file; if that file cannot be opened, the child keeps the driver's streams.
pid_t start_with_driver(std::vector<std::string> arguments, std::vector<std::string> environment, const std::string& output_file) {
  const pid_t driver = ::getpid();
  const pid_t process = ::fork();
  if (process == 0) {
    // The program must not outlive a driver that crashed or was killed.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != driver) ::_exit(127);
    FILE* out = std::fopen(output_file.c_str(), "w");
    if (out != nullptr) {
      ::dup2(::fileno(out), 1);
      ::dup2(::fileno(out), 2);
    }
    ::execve(arguments[0].c_str(), exec_strings(arguments).data(), exec_strings(environment).data());
    ::_exit(127);
  }
  // A failed fork's -1 must never reach kill(), where it means every process.
  if (process < 0) throw std::runtime_error("the program could not start");
  return process;
}

// Every path the program might write under points inside the profile's home, so one run cannot
// touch another's files.
AppRun::AppRun(const Profile& profile, std::vector<std::string> arguments, bool wait_for_page,
               std::vector<std::string> extra_environment)
    : profile_(profile) {
  std::random_device random;
  // A random socket name keeps this run apart from any socket an earlier run left in the same
  // home.
  socket_path_ = (profile.home / ("control-" + std::to_string(random()) + ".sock")).string();
  output_ = (profile.home / "program-output.txt").string();
  fs::create_directories(profile.home);
  std::vector<std::string> environment = {
      "HOME=" + profile.home.string(),
      "XDG_DATA_HOME=" + (profile.home / "data").string(),
      "XDG_STATE_HOME=" + (profile.home / "state").string(),
      "XDG_CONFIG_HOME=" + (profile.home / "config").string(),
      "XDG_CACHE_HOME=" + (profile.home / "cache").string(),
      "PENWICK_TEST_SOCKET=" + socket_path_,
      // The virtual display has no GL: composited pages would paint nothing
      // that a screenshot (or a person watching) could see.
      "WEBKIT_DISABLE_COMPOSITING_MODE=1",
  };
  const std::vector<std::string> display = display_environment();
  environment.insert(environment.end(), display.begin(), display.end());
  environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
  // The program path goes first, as argv[0].
  arguments.insert(arguments.begin(), test_program().string());
  pid_ = start_with_driver(std::move(arguments), std::move(environment), output_);
  if (wait_for_page) {
    // A loaded machine can take well over the usual wait to make the window and start a web process.
    EXPECT_TRUE(eventually([&] { return connect_control(); }, 60s)) << "the control socket never opened";
    EXPECT_TRUE(page_eventually("typeof window.__penwickEmit === 'function'", 60s)) << "the page never loaded";
  }
}

// On a failed test the last 40 lines of the program's output are printed, and a program still
// running is killed and reaped, waiting at most 5 s.
AppRun::~AppRun() {
  if (::testing::Test::HasFailure()) {
    std::cerr << "--- program output (" << output_ << "):\n" << run_command("tail -n 40 '" + output_ + "'") << '\n';
  }
  drop_control();
  if (running()) {
    ::kill(pid_, SIGKILL);
    wait_exit(5s);
  }
}

// Fails while the program has not yet bound its socket, which is why the constructor polls it; a
// path longer than sun_path is cut short by snprintf.
bool AppRun::connect_control() {
  if (!running()) return false;
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path_.c_str());
  if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(descriptor);
    return false;
  }
  socket_ = descriptor;
  return true;
}

void AppRun::drop_control() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

namespace {

using Clock = std::chrono::steady_clock;

// Repeats the write until every byte is out; an error or a zero-byte write gives false.
bool write_all(int descriptor, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (result <= 0) return false;
    written += static_cast<std::size_t>(result);
  }
  return true;
}

enum class Read { done, closed, late };

// Reads `size` bytes into `into`, or as far as the peer or the deadline allows.
Read read_exactly(int descriptor, char* into, std::size_t size, Clock::time_point deadline) {
  std::size_t read = 0;
  while (read < size) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Read::late;
    pollfd ready{descriptor, POLLIN, 0};
    const int waiting = ::poll(&ready, 1, static_cast<int>(left));
    if (waiting < 0 && errno == EINTR) continue;
    if (waiting == 0) return Read::late;
    if (waiting < 0) return Read::closed;
    const ssize_t result = ::read(descriptor, into + read, size - read);
    if (result <= 0) return Read::closed;
    read += static_cast<std::size_t>(result);
  }
  return Read::done;
}

// A frame is a decimal byte count, a newline and that many bytes. The count is read a byte at a
// time so that no payload byte is taken with it; an empty count is treated as a closed peer.
std::expected<std::string, Read> read_frame(int descriptor, Clock::time_point deadline) {
  std::string header;
  for (char c = 0; c != '\n';) {
    if (const Read outcome = read_exactly(descriptor, &c, 1, deadline); outcome != Read::done) return std::unexpected(outcome);
    if (c != '\n') header += c;
  }
  if (header.empty()) return std::unexpected(Read::closed);
  std::string payload(std::stoul(header), '\0');
  if (const Read outcome = read_exactly(descriptor, payload.data(), payload.size(), deadline); outcome != Read::done) {
    return std::unexpected(outcome);
  }
  return payload;
}

}  // namespace

// The first byte of an answer is a status: '-' means the script threw and the rest is its message,
// any other byte means the rest is the result. Any failure drops the connection, so the next call
// connects anew and cannot read a late answer meant for this one.
std::expected<std::string, std::string> AppRun::try_eval(std::string_view body, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  if (socket_ < 0 && !connect_control()) return std::unexpected("no control connection");
  if (!write_all(socket_, std::to_string(body.size()) + "\n" + std::string(body))) {
    drop_control();
    return std::unexpected("the control socket is closed");
  }
  const auto answer = read_frame(socket_, deadline);
  if (!answer) {
    drop_control();
    if (answer.error() == Read::late) {
      return std::unexpected("no answer from the page within " + std::to_string(limit.count()) + " ms");
    }
    return std::unexpected("no answer from the page");
  }
  if (answer->empty()) return std::unexpected("an empty answer from the page");
  if ((*answer)[0] == '-') return std::unexpected("the page threw: " + answer->substr(1));
  return answer->substr(1);
}

// Failure is reported to the test and yields an empty string.
std::string AppRun::eval(std::string_view body, std::chrono::milliseconds limit) {
  auto answer = try_eval(body, limit);
  if (!answer) {
    ADD_FAILURE() << answer.error() << "\nin: " << body;
    return {};
  }
  return *answer;
}

// A one-shot capturing keydown listener asks the program to close its window, and a shift press
// through the activated window sets it off.
void AppRun::close_by_page_call() {
  eval(R"(window.addEventListener('keydown', () => fetch('/__ipc/window_action', {
            method: 'POST', headers: {'X-Penwick-IPC': '1'}, body: JSON.stringify({action: 'close'})}),
          {capture: true, once: true});
          return null;)");
  static_cast<void>(run_command("xdotool windowactivate --sync " + window_id() + " key shift"));
}

// An answer that is not JSON is reported and yields a default Value.
json::Value AppRun::eval_value(std::string_view body, std::chrono::milliseconds limit) {
  const std::string json = eval(body, limit);
  auto parsed = json::parse_json(json);
  if (!parsed) {
    ADD_FAILURE() << "not JSON: " << json;
    return {};
  }
  return std::move(*parsed);
}

// A throwing expression counts as false, and each try gets only the time left of `limit`, at least
// 1 ms, so a stuck script cannot stretch the wait past it.
bool AppRun::page_eventually(std::string_view expression, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  const std::string body = "try { return !!(" + std::string(expression) + "); } catch (e) { return false; }";
  return eventually([&] {
    if (!running()) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const auto answer = try_eval(body, std::max(left, std::chrono::milliseconds(1)));
    return answer && *answer == "true";
  }, limit);
}

void AppRun::send_signal(int signal_number) {
  if (pid_ > 0) ::kill(pid_, signal_number);
}

// Once reaped, the exit code is kept and waitpid is not called again; death by a signal is 128
// plus its number, so SIGKILL gives 137.
bool AppRun::running() {
  if (exit_code_) return false;
  int status = 0;
  const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
  if (ended != pid_) return true;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

// Empty when the program still runs after `limit`.
std::optional<int> AppRun::wait_exit(std::chrono::milliseconds limit) {
  eventually([&] { return !running(); }, limit);
  return exit_code_;
}

// Empty when the program exits before its window shows.
std::string AppRun::window_id() {
  // A tooltip is a window of the program too, and may be listed first: the
  // main window is the one titled "Penwick". Polled rather than waited for
  // with --sync, so that a window that never shows cannot hang the run.
  std::string id;
  eventually([&] {
    id = run_command("xdotool search --onlyvisible --all --pid " + std::to_string(pid_) +
                     " --name '^Penwick$' 2>/dev/null | head -n 1");
    return !id.empty() || !running();
  });
  return id;
}

}  // namespace penwick::e2e

namespace penwick::e2e {

// The first child whose command line names WebKitWebProcess, or -1 when there is none.
pid_t AppRun::page_process() {
  const std::string listed = run_command("pgrep -P " + std::to_string(pid_) + " -f WebKitWebProcess | head -n 1");
  return listed.empty() ? -1 : static_cast<pid_t>(std::stol(listed));
}

int AppRun::visible_windows() {
  // Pop-up menus carry no process id, but the program's window class.
  const std::string listed =
      run_command("xdotool search --onlyvisible --class " + test_program().filename().string() + " 2>/dev/null");
  // run_command strips the last newline, so the count of newlines plus one is the count of ids.
  return listed.empty() ? 0 : static_cast<int>(std::ranges::count(listed, '\n')) + 1;
}

}  // namespace penwick::e2e
