// The one window: an undecorated GTK window filled by a WebKit web view that
// shows pages of one custom scheme. Everything here runs on the main thread.
//
// The page's requests to the scheme are handed to `Handlers::serve` with a
// responder that may be called later, from the main thread, exactly once; a
// request is kept alive until then, also while the view goes away.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace penwick::platform::gui {

namespace fs = std::filesystem;

struct WindowSettings {
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::string scheme;        // "penwick"
  std::string start_uri;     // the page loaded first; navigation never leaves its origin
  std::string restart_uri;   // loaded when the page's process dies; none when empty
  // Loaded instead when the page dies again soon after it reopened the
  // manuscript it held: the page comes back without reopening it.
  std::string restart_held_uri;
  std::string init_script;   // run before the page's own scripts in every document
  fs::path data_folder;      // persistent web storage (local storage survives restarts)
  fs::path cache_folder;
  std::vector<unsigned char> icon_png;  // the window icon; none when empty
  bool console_to_stdout = false;       // the page's console messages on standard output
};

struct SchemeRequest {
  std::string method;
  std::string path;  // as sent, percent escapes kept
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  [[nodiscard]] const std::string* header(std::string_view name) const;
};

struct SchemeResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

using SchemeResponder = std::function<void(SchemeResponse)>;

struct DroppedFiles {
  std::vector<fs::path> paths;
  double x = 0;  // physical pixels from the client area's top-left corner
  double y = 0;
};

// What the window shows by itself while its page is restarting, in the
// writer's language.
struct CoverTexts {
  std::string restarting;    // the page's process died and the page loads anew
  std::string key_refused;   // a key was pressed meanwhile and not taken
  std::string not_restarted; // the page died again before it was back
};

struct Handlers {
  std::function<void(SchemeRequest, SchemeResponder)> serve;
  // The window manager or the page asked to close; the window stays.
  std::function<void()> close_requested;
  std::function<void()> destroyed;
  // Files dragged in from another program and dropped on the page.
  std::function<void(DroppedFiles)> files_dropped;
  // Size, maximized or full-screen state changed.
  std::function<void()> resized;
};

class WebWindow {
 public:
  // Creates and shows the window and starts loading `start_uri`.
  [[nodiscard]] static std::expected<std::unique_ptr<WebWindow>, std::string> create(const WindowSettings& settings,
                                                                                      Handlers handlers);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  // False once the window has been destroyed.
  [[nodiscard]] bool exists() const;
  // True from a finished page load until the page's process dies or the
  // page loads anew (after its process died, the restart page loads).
  [[nodiscard]] bool page_alive() const;
  // False while WebKit counts the page's process as not answering.
  [[nodiscard]] bool page_responsive() const;
  // The page is back: loaded and, after a restart, with the manuscript it
  // had open reopened, or with none. The window takes keys again.
  enum class Back { with_manuscript, without_manuscript };
  void page_ready(Back back);
  // The texts and colours of what the window shows while the page restarts.
  void set_cover_look(CoverTexts texts, bool dark);

  // Calls the page's `window.__penwickEmit(name, payload)`; `payload_json`
  // must be JSON text. Answers false when there is no live page to tell.
  bool emit(std::string_view name, std::string_view payload_json);

  void minimize();
  void toggle_maximize();
  [[nodiscard]] bool is_maximized() const;
  [[nodiscard]] bool is_fullscreen() const;
  void set_fullscreen(bool on);
  void destroy();
  // Ends the page's process at once: one that no longer answers (stopped,
  // or stuck in a script) would otherwise outlive the program.
  void end_page();
  // A native move drag, started from the last primary button press on the view.
  void begin_move_drag();
  // The dark variant of the window's own widgets and of its cover.
  void set_dark_theme(bool dark);
  // Cut, copy, paste, select all and paste as plain text in the focused field.
  enum class Editing { cut, copy, paste, paste_plain, select_all };
  void run_editing_command(Editing command);
  // Runs `action` (a menu command, a drop, a quit request) once every key
  // the window received before the call has reached the page, which a
  // script sent to the page would otherwise overtake, or, asked for by a
  // shortcut's command, right after its key; input that comes meanwhile
  // waits behind it (input_order.hpp).
  void after_input(std::function<void()> action);
  // For an exit request, whose moment among the keys is unknown (a signal)
  // or whose keys typed after it may as well be saved: the input the display
  // already holds for the window joins the order, a composition open in the
  // page ends in its place behind it (none is ever saved open), and `action`
  // runs once all of it has reached the page.
  void after_input_to_save(std::function<void()> action);
  // A press of the shortcut `accelerator` ("CmdOrCtrl+Q") reaches the
  // window's accelerators at once, ahead of input that waits for the page:
  // what it asks for must be heard whatever waits, and orders itself behind
  // that input (after_input_to_save).
  void pass_at_once(const std::string& accelerator);
  // The command of the shortcut `accelerator` ("CmdOrCtrl+Z") works on the
  // text typed so far: its key leaves a composition open in the page as the
  // input method has it (shortcut_keys.hpp).
  void keep_composition_at(const std::string& accelerator);
  // The page reports the marker `mark`: a key release of the private-use
  // character `mark` places past the start of plane 15, which the window
  // sent behind the keys it had passed on.
  void input_arrived(unsigned mark);
  static constexpr char32_t input_marker_base = 0xF0000;
  // The page reports a button press it received at (`x`, `y`) in whole
  // pixels of the screen: the keys typed after that press wait for it.
  void press_arrived(int x, int y);
  // The same for a button release, which the keys wait for while the
  // page's focus takes no typing.
  void release_arrived(int x, int y);
  // The page reports whether its focus is in a text that takes typing,
  // where an input method works: while it is not, each key waits until the
  // keys before it have reached the page (input_order.hpp).
  void focus_in_text(bool in_text);

  // Runs `body` as the body of an async function in the page's main world and
  // hands the JSON text of its result (or the exception's text) to `done`.
  // Used by the end-to-end test program only.
  void call_page_function(const std::string& body,
                          std::function<void(std::expected<std::string, std::string>)> done);

  struct Native;  // the GTK objects; opaque outside the implementation
  [[nodiscard]] Native& native() const { return *native_; }

 private:
  explicit WebWindow(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace penwick::platform::gui
