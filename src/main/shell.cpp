// Sections: the page's requests (files, commands, window operations); the
// window host for the window commands; native events; the run loop and the
// quit handshake; the program's start.
#include "main/shell.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "ipc/dispatch.hpp"
#include "main/identity.hpp"
#include "main/native_events.hpp"
#include "main/page_server.hpp"
#include "main/window_texts.hpp"
#include "json/reader.hpp"
#include "platform/gui/input_order.hpp"
#include "platform/gui/main_loop.hpp"
#include "platform/known_folders.hpp"
#include "platform/thread_with_stack.hpp"

namespace penwick::main {

using platform::gui::SchemeRequest;
using platform::gui::SchemeResponder;
using platform::gui::SchemeResponse;

namespace {

constexpr std::string_view command_prefix = "/__ipc/";
constexpr std::string_view window_prefix = "/__window/";
constexpr std::string_view start_uri = "penwick://localhost/";
constexpr std::string_view restart_uri = "penwick://localhost/?restarted";
constexpr std::string_view restart_held_uri = "penwick://localhost/?restarted&held";
// How often the window looks at its page once an exit request was repeated.
constexpr std::chrono::milliseconds page_check{500};
constexpr std::string_view paste_plain_id = "paste-plain";
constexpr std::string_view title_bar_script =
    ";Object.defineProperty(window, '__PENWICK_WINDOWS_TITLEBAR__', { value: true });";

SchemeResponse reply_response(const ipc::Reply& reply) {
  SchemeResponse response;
  switch (reply.form) {
    case ipc::Reply::Form::json:
      response.content_type = "application/json";
      response.headers.emplace_back("X-Penwick-Reply", "json");
      break;
    case ipc::Reply::Form::bytes:
      response.content_type = "application/octet-stream";
      response.headers.emplace_back("X-Penwick-Reply", "bytes");
      break;
    case ipc::Reply::Form::error:
      response.content_type = "text/plain; charset=utf-8";
      response.headers.emplace_back("X-Penwick-Reply", "error");
      break;
  }
  response.body = reply.body;
  return response;
}

// The bridge's calls come only from the page's own scripts: a POST with the
// custom header, which a navigation or a form can never send.
bool is_bridge_call(const SchemeRequest& request) {
  const std::string* marker = request.header("X-Penwick-IPC");
  return request.method == "POST" && marker != nullptr && *marker == "1";
}

// The page reports each input marker by its number below InputOrder::marks.
std::expected<unsigned, std::string> input_mark(std::string_view arguments) {
  auto parsed = json::parse_json(arguments);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  const auto mark = json::find_member(*parsed, "mark");
  if (!mark || !mark->is(json::Kind::unsigned_integer) ||
      mark->unsigned_integer() >= platform::gui::InputOrder::marks) {
    return std::unexpected("input_arrived needs a mark below 65534");
  }
  return static_cast<unsigned>(mark->unsigned_integer());
}

// The page reports a press or a release by where it was, in whole pixels of the screen.
std::expected<std::pair<int, int>, std::string> button_spot(std::string_view arguments) {
  auto parsed = json::parse_json(arguments);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  const auto x = json::find_member(*parsed, "x");
  const auto y = json::find_member(*parsed, "y");
  const auto whole = [](const std::optional<json::Value>& value) {
    return value && value->is_number() && std::abs(value->number()) < 1e6 && value->number() == std::trunc(value->number());
  };
  if (!whole(x) || !whole(y)) return std::unexpected("a press or a release needs whole x and y");
  return std::pair{static_cast<int>(x->number()), static_cast<int>(y->number())};
}

// The page says whether its focus is in a text that takes typing.
std::expected<bool, std::string> in_text(std::string_view arguments) {
  auto parsed = json::parse_json(arguments);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  const auto flag = json::find_member(*parsed, "in_text");
  if (!flag || !flag->is(json::Kind::boolean)) return std::unexpected("focus_in_text takes in_text: true or false");
  return flag->boolean();
}

// The page says whether it settles the input for its quit: a composition
// open among the keys then ends in its place, as for an exit request.
std::expected<bool, std::string> settles_to_quit(std::string_view arguments) {
  auto parsed = json::parse_json(arguments);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  const auto to_quit = json::find_member(*parsed, "to_quit");
  if (!to_quit) return false;
  if (!to_quit->is(json::Kind::boolean)) return std::unexpected("settle_input takes to_quit: true or false");
  return to_quit->boolean();
}

// The page says whether it is back with the manuscript it had open.
std::expected<bool, std::string> reopened_manuscript(std::string_view arguments) {
  auto parsed = json::parse_json(arguments);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  const auto reopened = json::find_member(*parsed, "reopened");
  if (!reopened || !reopened->is(json::Kind::boolean)) {
    return std::unexpected("page_ready needs reopened: true or false");
  }
  return reopened->boolean();
}

ipc::Reply run_window_command(menus::WindowHost& host, const menus::WindowCommand& command, std::string_view payload) {
  auto parsed = json::parse_json(payload);
  if (!parsed) return ipc::error_reply(std::move(parsed.error()));
  return command.run(host, json::canonical(std::move(*parsed)));
}

}  // namespace

Shell::Shell(const AppContext& context, ipc::WorkspaceFolders folders)
    : context_(context),
      writer_(std::move(folders)),
      dialogs_(main_thread_, window_view_),
      app_{writer_, dialogs_, pool_, preview_} {}

Shell::~Shell() = default;

// ---- The page's requests ----

// Every request the page makes, for a file or a command, shows it answers.
void Shell::serve(SchemeRequest request, SchemeResponder respond) {
  exit_requests_.heard_from_page(ExitRequests::Clock::now());
  const bool to_commands = request.path.starts_with(command_prefix);
  const bool to_window = request.path.starts_with(window_prefix);
  if (!to_commands && !to_window) {
    respond(serve_page_file(context_, request.path));
    return;
  }
  if (!is_bridge_call(request)) {
    respond({.status = 403, .content_type = "text/plain", .body = "forbidden"});
    return;
  }
  if (to_commands) {
    serve_command(request.path.substr(command_prefix.size()), std::move(request.body), std::move(respond));
  } else {
    serve_window_operation(request.path.substr(window_prefix.size()), request.body, std::move(respond));
  }
}

// Answers reach the page from the main thread; the pool only computes them.
void Shell::serve_command(const std::string& name, std::string payload, SchemeResponder respond) {
  // The responder moves to the main thread whole, so the page's request it
  // holds is never let go on a pool thread.
  auto answer = [respond = std::move(respond)](ipc::Reply reply) mutable {
    platform::gui::run_on_main(
        [respond = std::move(respond), reply = std::move(reply)] { respond(reply_response(reply)); });
  };
  const auto window_commands = menus::window_commands();
  const auto window_command = std::ranges::find(window_commands, name, &menus::WindowCommand::name);
  if (window_command == window_commands.end()) {
    ipc::dispatch_command(app_, name, std::move(payload), std::move(answer));
    return;
  }
  pool_.submit([this, command = *window_command, payload = std::move(payload), answer = std::move(answer)] mutable {
    answer(run_window_command(*this, command, payload));
  });
}

void Shell::serve_window_operation(const std::string& operation, std::string_view arguments,
                                   SchemeResponder respond) {
  const auto& allowed = context_.window_operations;
  if (std::ranges::find(allowed, operation) == allowed.end() || !window_) {
    respond(reply_response(ipc::error_reply("operation not allowed: " + operation)));
    return;
  }
  std::string result = "null";
  if (operation == "input_arrived") {
    const auto mark = input_mark(arguments);
    if (!mark) {
      respond(reply_response(ipc::error_reply(mark.error())));
      return;
    }
    window_->input_arrived(*mark);
  } else if (operation == "press_arrived" || operation == "release_arrived") {
    const auto spot = button_spot(arguments);
    if (!spot) {
      respond(reply_response(ipc::error_reply(spot.error())));
      return;
    }
    if (operation == "press_arrived") {
      window_->press_arrived(spot->first, spot->second);
    } else {
      window_->release_arrived(spot->first, spot->second);
    }
  } else if (operation == "focus_in_text") {
    const auto flag = in_text(arguments);
    if (!flag) {
      respond(reply_response(ipc::error_reply(flag.error())));
      return;
    }
    window_->focus_in_text(*flag);
  } else if (operation == "settle_input") {
    const auto to_quit = settles_to_quit(arguments);
    if (!to_quit) {
      respond(reply_response(ipc::error_reply(to_quit.error())));
      return;
    }
    // Answered once every key the window took before has reached the page.
    auto settled = [respond = std::move(respond)] { respond(reply_response(ipc::json_reply("null"))); };
    if (*to_quit) {
      window_->after_input_to_save(std::move(settled));
    } else {
      window_->after_input(std::move(settled));
    }
    return;
  } else if (operation == "is_maximized") {
    result = window_->is_maximized() ? "true" : "false";
  } else if (operation == "is_fullscreen") {
    result = window_->is_fullscreen() ? "true" : "false";
  } else if (operation == "start_dragging") {
    window_->begin_move_drag();
  } else if (operation == "toggle_maximize") {
    window_->toggle_maximize();
  } else if (operation == "request_close") {
    request_close();
  } else if (operation == "page_ready") {
    const auto reopened = reopened_manuscript(arguments);
    if (!reopened) {
      respond(reply_response(ipc::error_reply(reopened.error())));
      return;
    }
    window_->page_ready(*reopened ? platform::gui::WebWindow::Back::with_manuscript
                                  : platform::gui::WebWindow::Back::without_manuscript);
  }
  respond(reply_response(ipc::json_reply(result)));
}

// ---- The window host ----

std::expected<void, std::string> Shell::popup_submenu(const std::string& id, double x, double y) {
  auto shown = main_thread_.call<std::expected<void, std::string>>(
      [this, id, x, y](std::function<void(std::expected<void, std::string>)> done) {
        // The chosen item's event waits behind the keys typed before it; the
        // answer waits behind the event, so the page learns the choice first.
        const auto answer_after_choice = [this, done] {
          if (window_) {
            window_->after_input([done] { done({}); });
          } else {
            done({});
          }
        };
        if (!menu_ || !window_ || !menu_->popup(id, x, y, answer_after_choice)) {
          done(std::unexpected(std::string(menus::menu_unavailable)));
        }
      },
      "the window has closed");
  if (!shown) return std::unexpected(shown.error());
  return *shown;
}

std::expected<void, std::string> Shell::apply_appearance(const menus::AppearanceFlags& flags) {
  auto applied = main_thread_.call<std::expected<void, std::string>>(
      [this, flags](std::function<void(std::expected<void, std::string>)> done) {
        english_ = flags.en;
        if (window_) {
          window_->set_dark_theme(flags.dark);
          window_->set_cover_look(cover_texts(flags.en), flags.dark);
        }
        done(install_menu(flags));
      },
      "receiving on a closed channel");
  if (!applied) return std::unexpected(applied.error());
  return *applied;
}

std::expected<void, std::string> Shell::act_on_window(model::WindowAction action) {
  auto acted = main_thread_.call<std::expected<void, std::string>>(
      [this, action](std::function<void(std::expected<void, std::string>)> done) {
        if (!window_ || !window_->exists()) {
          done(std::unexpected(std::string(menus::no_window)));
          return;
        }
        switch (action) {
          case model::WindowAction::minimize: window_->minimize(); break;
          case model::WindowAction::fit: window_->toggle_maximize(); break;
          case model::WindowAction::fullscreen: window_->set_fullscreen(!window_->is_fullscreen()); break;
          case model::WindowAction::close: window_->destroy(); break;
          case model::WindowAction::paste:
            window_->run_editing_command(platform::gui::WebWindow::Editing::paste_plain);
            break;
        }
        done({});
      },
      std::string(menus::no_window));
  if (!acted) return std::unexpected(acted.error());
  return *acted;
}

std::expected<void, std::string> Shell::install_menu(const menus::AppearanceFlags& flags) {
  if (!window_) return std::unexpected(std::string(menus::no_window));
  auto installed = platform::gui::InstalledMenu::install(
      *window_, menus::build_menu_model(flags), menus::about_info(flags.en, context_.product_name, context_.version),
      [this](const std::string& id) { forward_menu_event(id); });
  if (!installed) return std::unexpected(installed.error());
  menu_ = std::move(*installed);
  return {};
}

// ---- Native events ----

// Menu commands, drops and quit requests reach the page behind the keys
// typed before them, as the writer gave them.
// Paste as plain text is the window's own: a round trip through the page
// would let the keys typed after it in before the pasted text.
void Shell::forward_menu_event(const std::string& id) {
  if (!window_) return;
  if (id == menus::quit_id) {
    request_exit("writer-menu", menu_event_payload(id));
    return;
  }
  if (id == paste_plain_id) {
    window_->after_input([this] { window_->run_editing_command(platform::gui::WebWindow::Editing::paste_plain); });
    return;
  }
  window_->after_input([this, id] { window_->emit("writer-menu", menu_event_payload(id)); });
}

void Shell::on_file_drop(platform::gui::DroppedFiles dropped) {
  if (!window_) return;
  window_->after_input([this, dropped = std::move(dropped)]() mutable {
    store_dropped_paths(writer_, std::move(dropped.paths));
    window_->emit("writer-files-dropped", drop_event_payload(dropped.x, dropped.y));
  });
}

// ---- The run loop and the quit handshake ----

// Every exit request (a signal, the window's close request, Quit from the
// menu or Ctrl+Q) asks the page to quit, which saves first, behind the input
// already waiting for the window and the end of a composition still open;
// the page then closes the window. The
// process ends without the page only when none is alive, or at the writer's
// word once a repeated request met a long silence (ExitRequests); from that
// request on the page is looked at without a further one.
void Shell::request_exit(std::string_view event, std::string payload) {
  if (exit_requests_.request(page_state(), ExitRequests::Clock::now()) == ExitRequests::Step::end_now) {
    end_without_page();
    return;
  }
  window_->after_input_to_save([this, event = std::string(event), payload = std::move(payload)] {
    if (!window_->emit(event, payload)) end_without_page();
  });
  if (!look_at_page()) return;
  if (watching_page_ || !exit_requests_.repeated()) return;
  watching_page_ = true;
  platform::gui::repeat_on_main(page_check, [this] { return look_at_page(); });
}

ExitRequests::Page Shell::page_state() const {
  return {.alive = window_ && window_->page_alive(), .responsive = window_ && window_->page_responsive()};
}

// False once the process ends.
bool Shell::look_at_page() {
  switch (exit_requests_.look(page_state(), ExitRequests::Clock::now())) {
    case ExitRequests::Look::nothing: break;
    case ExitRequests::Look::ask_writer: ask_writer(); break;
    case ExitRequests::Look::take_question: question_.reset(); break;
    case ExitRequests::Look::end_now: end_without_page(); return false;
  }
  return true;
}

// The page has kept silent past its patience: only the writer may give up
// on what it may still hold.
void Shell::ask_writer() {
  using Answer = platform::gui::WindowQuestion::Answer;
  question_ = platform::gui::WindowQuestion::ask(*window_, not_responding_question(english_), [this](Answer answer) {
    question_.reset();
    if (answer == Answer::leave) {
      end_without_page();
    } else {
      exit_requests_.writer_waits(ExitRequests::Clock::now());
    }
  });
}

// A page that no longer answers (stopped, or stuck in a script) would
// otherwise outlive the program.
void Shell::end_without_page() {
  question_.reset();
  if (window_) window_->end_page();
  platform::gui::quit_main_loop(0);
}

void Shell::request_close() { request_exit("window:close-requested", "null"); }

void Shell::on_exit_signal() { request_exit("writer-quit", "null"); }

int Shell::run(const StartOptions& options) {
  const WindowConfiguration& configured = context_.windows.front();
  platform::gui::WindowSettings settings{
      .title = configured.title,
      .width = configured.width,
      .height = configured.height,
      .min_width = configured.min_width,
      .min_height = configured.min_height,
      .scheme = "penwick",
      .start_uri = std::string(start_uri),
      .restart_uri = std::string(restart_uri),
      .restart_held_uri = std::string(restart_held_uri),
      .init_script = std::string(title_bar_script),
      .icon_png = context_.icon_png,
      .console_to_stdout = options.console_to_stdout,
  };
  if (auto folder = writer_.folders.app_folder) {
    settings.data_folder = *folder / "webview";
    settings.cache_folder = *folder / "webview-cache";
  }
  platform::gui::Handlers handlers{
      .serve = [this](SchemeRequest request, SchemeResponder respond) { serve(std::move(request), std::move(respond)); },
      .close_requested = [this] { request_close(); },
      .destroyed = [] { platform::gui::quit_main_loop(0); },
      .files_dropped = [this](platform::gui::DroppedFiles dropped) { on_file_drop(std::move(dropped)); },
      .resized = [this] {
        if (window_) window_->emit("window:resized", "null");
      },
  };
  auto window = platform::gui::WebWindow::create(settings, std::move(handlers));
  if (!window) startup_panic("Failed to setup app: " + window.error());
  window_ = std::move(*window);
  window_view_ = window_.get();
  window_->set_cover_look(cover_texts(false), false);
  if (auto menu = install_menu({}); !menu) startup_log("menu init: " + menu.error());
  window_->pass_at_once(std::string(menus::quit_accelerator));
  for (const std::string_view accelerator : {menus::undo_accelerator, menus::redo_accelerator}) {
    window_->keep_composition_at(std::string(accelerator));
  }
  if (options.on_window_created) options.on_window_created(*window_);
  platform::gui::watch_exit_signals([this](platform::gui::ExitSignal) { on_exit_signal(); });
  platform::gui::run_on_main([] {
    startup_phase().end();
    startup_log("desktop ready");
  });

  const int exit_code = platform::gui::run_main_loop();
  main_thread_.abandon_all();
  // The commands' last answers hold the page's requests: they are let go
  // here, on the main thread, before the view they belong to.
  pool_.finish();
  platform::gui::drain_main_queue();
  question_.reset();
  menu_.reset();
  window_view_ = nullptr;
  window_.reset();
  return exit_code;
}

// ---- The program's start ----

int run_program(int argc, char** argv, const StartOptions& options) {
  if (argc > 1 && std::string_view(argv[1]) == "--probe-webview2") {
    return probe_runtime(options.version_query) ? 0 : 3;
  }
  if (!check_runtime(options.version_query)) return 1;

  const EmbeddedFiles& files = built_in_files();
  std::optional<AppContext> context;
  std::string configuration_failure;
  auto built = platform::run_on_thread_with_stack(8 * 1024 * 1024, [&] {
    try {
      context = build_app_context(files);
    } catch (const std::exception& failure) {
      configuration_failure = failure.what();
    }
  });
  if (!built) startup_panic("unable to create thread with 8MiB stack: " + built.error());
  if (!context) {
    startup_phase().show_panic_once(panic_report("the configuration thread", configuration_failure),
                                    startup_failure);
    std::cerr << "Penwick: the built-in configuration failed while it was being built\n";
    return 101;
  }
  for (WindowConfiguration& window : context->windows) {
    if (window.label != "main") continue;
    window.decorations = false;
    window.title = std::string(product_name);
    break;
  }

  if (!platform::gui::open_display()) startup_panic("Penwick: no display to open the window on");
  startup_log(platform::gui::input_method_modes());
  Shell shell(*context, ipc::user_workspace_folders());
  return shell.run(options);
}

}  // namespace penwick::main
