/*
 * Turns each dialog request of the command layer into a GTK file chooser run on the main thread.
 * The calling pool thread is blocked until the user answers or the window's loop ends.
 */
#include "main/native_dialogs.hpp"

#include "platform/known_folders.hpp"

namespace penwick::main {
namespace {

using platform::gui::FileDialogFilter;
using platform::gui::FileDialogRequest;

FileDialogFilter to_dialog_filter(const ipc::FileFilter& filter) { return {filter.name, filter.extensions}; }

// A cancelled dialog gives an empty list, and so none. Of several paths, only the first is kept.
std::optional<fs::path> first_of(std::vector<fs::path> paths) {
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

}  // namespace

std::expected<std::vector<fs::path>, std::string> NativeDialogs::show(FileDialogRequest request) {
  // Left to itself the chooser opens on its "Recent" view, where a typed path
  // and Enter do nothing; the home folder is where a writer's folders start.
  request.start_folder = platform::home_folder().value_or(fs::path());
  // The lambda reads `window_` on the main thread when it runs, and `window_` refers to the
  // owner's pointer, so the dialog gets whichever window exists at that moment. Once the loop has
  // ended, the call answers "the window has closed" instead of a path.
  return calls_.call<std::vector<fs::path>>(
      [this, request = std::move(request)](std::function<void(std::vector<fs::path>)> done) {
        platform::gui::show_file_dialog(window_, request, std::move(done));
      },
      "the window has closed");
}

std::expected<std::optional<fs::path>, std::string> NativeDialogs::choose_folder(const std::string& title) {
  auto chosen = show({.kind = FileDialogRequest::Kind::choose_folder, .title = title});
  if (!chosen) return std::unexpected(chosen.error());
  return first_of(std::move(*chosen));
}

std::expected<std::vector<fs::path>, std::string> NativeDialogs::open_files(const std::string& title,
                                                                            const ipc::FileFilter& filter) {
  return show({.kind = FileDialogRequest::Kind::open_files, .title = title, .filter = to_dialog_filter(filter)});
}

std::expected<std::optional<fs::path>, std::string> NativeDialogs::save_file(const std::string& title,
                                                                             const std::string& suggested_name,
                                                                             const ipc::FileFilter& filter) {
  auto chosen = show({.kind = FileDialogRequest::Kind::save_file,
                      .title = title,
                      .suggested_name = suggested_name,
                      .filter = to_dialog_filter(filter)});
  if (!chosen) return std::unexpected(chosen.error());
  return first_of(std::move(*chosen));
}

}  // namespace penwick::main
