// The running application: the window with the embedded page, the shared
// states of the commands, the native menu, and the run-loop rules (ready,
// the window's end, the quit handshake on an exit request).
//
// Threads: everything here runs on the main thread but the WindowHost calls,
// which command bodies make from pool threads and which wait for the main
// thread through MainThreadCalls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ipc/app.hpp"
#include "ipc/blocking_pool.hpp"
#include "ipc/writer.hpp"
#include "word_preview/preview.hpp"
#include "main/configuration.hpp"
#include "main/exit_requests.hpp"
#include "main/main_thread.hpp"
#include "main/native_dialogs.hpp"
#include "main/startup.hpp"
#include "menus/window_commands.hpp"
#include "platform/gui/native_menu.hpp"
#include "platform/gui/web_window.hpp"
#include "platform/gui/window_question.hpp"

namespace penwick::main {

// What a start may vary: the runtime query (a test injects an old version)
// and a hook that sees the window once it exists (the end-to-end test
// program drives the page through it; the product passes none).
struct StartOptions {
  VersionQuery version_query = installed_webkit_version();
  std::function<void(platform::gui::WebWindow&)> on_window_created;
  bool console_to_stdout = false;
};

class Shell final : public menus::WindowHost {
 public:
  Shell(const AppContext& context, ipc::WorkspaceFolders folders);
  ~Shell() override;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Creates the window, installs the menu, runs the loop; the exit code.
  [[nodiscard]] int run(const StartOptions& options);

  std::expected<void, std::string> popup_submenu(const std::string& id, double x, double y) override;
  std::expected<void, std::string> apply_appearance(const menus::AppearanceFlags& flags) override;
  std::expected<void, std::string> act_on_window(model::WindowAction action) override;

 private:
  void serve(platform::gui::SchemeRequest request, platform::gui::SchemeResponder respond);
  void serve_command(const std::string& name, std::string payload, platform::gui::SchemeResponder respond);
  void serve_window_operation(const std::string& operation, std::string_view arguments,
                              platform::gui::SchemeResponder respond);
  [[nodiscard]] std::expected<void, std::string> install_menu(const menus::AppearanceFlags& flags);
  void request_exit(std::string_view event, std::string payload);
  [[nodiscard]] ExitRequests::Page page_state() const;
  [[nodiscard]] bool look_at_page();
  void ask_writer();
  void end_without_page();
  void request_close();
  void on_exit_signal();
  void forward_menu_event(const std::string& id);
  void on_file_drop(platform::gui::DroppedFiles dropped);

  const AppContext& context_;
  // The two shared states of the commands, for the life of the process.
  ipc::Writer writer_;
  word_preview::Preview preview_;
  MainThreadCalls main_thread_;
  platform::gui::WebWindow* window_view_ = nullptr;  // what the dialogs hang on
  NativeDialogs dialogs_;
  std::unique_ptr<platform::gui::WebWindow> window_;
  std::unique_ptr<platform::gui::InstalledMenu> menu_;
  ExitRequests exit_requests_;
  bool watching_page_ = false;
  // The language the page last chose, for what the window says by itself.
  bool english_ = false;
  // Over the window while the writer is asked whether to wait for the page.
  std::unique_ptr<platform::gui::WindowQuestion> question_;
  // Last: destroyed first, so no command still runs on what it points at.
  ipc::BlockingPool pool_;
  ipc::App app_;
};

// The program: probe mode, runtime check, configuration, the shell. Returns
// the process's exit code.
[[nodiscard]] int run_program(int argc, char** argv, const StartOptions& options);

}  // namespace penwick::main
