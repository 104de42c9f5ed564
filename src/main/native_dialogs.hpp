// The command layer's dialogs as GTK file choosers over the window. A command
// body calls them on its pool thread; the dialog opens on the main thread and
// the body waits for the user, holding no lock of the writer state (the
// commands take their locks after the dialog has closed).
#pragma once

#include "ipc/dialogs.hpp"
#include "main/main_thread.hpp"
#include "platform/gui/file_dialogs.hpp"

namespace penwick::main {

namespace fs = std::filesystem;

class NativeDialogs final : public ipc::Dialogs {
 public:
  // `window` may be null (or gone): the dialog then has no owner.
  NativeDialogs(MainThreadCalls& calls, platform::gui::WebWindow* const& window) : calls_(calls), window_(window) {}

  std::expected<std::optional<fs::path>, std::string> choose_folder(const std::string& title) override;
  std::expected<std::vector<fs::path>, std::string> open_files(const std::string& title,
                                                               const ipc::FileFilter& filter) override;
  std::expected<std::optional<fs::path>, std::string> save_file(const std::string& title,
                                                                const std::string& suggested_name,
                                                                const ipc::FileFilter& filter) override;

 private:
  [[nodiscard]] std::expected<std::vector<fs::path>, std::string> show(platform::gui::FileDialogRequest request);

  MainThreadCalls& calls_;
  platform::gui::WebWindow* const& window_;
};

}  // namespace penwick::main
