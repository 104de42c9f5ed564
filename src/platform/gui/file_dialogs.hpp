// The native file and folder dialogs. Called on the main thread; the dialog
// is not modal for the loop (other work goes on while it is open) and answers
// through `done` once the user has chosen or cancelled.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/web_window.hpp"

namespace penwick::platform::gui {

struct FileDialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; matched in any letter case
};

struct FileDialogRequest {
  enum class Kind { choose_folder, open_files, save_file };
  Kind kind = Kind::open_files;
  std::string title;
  std::string suggested_name;              // save_file only
  std::optional<FileDialogFilter> filter;  // open_files and save_file
  std::filesystem::path start_folder;      // shown first; the toolkit's choice when empty
};

// `done` receives the chosen paths, none when the user cancelled.
void show_file_dialog(WebWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::vector<std::filesystem::path>)> done);

}  // namespace penwick::platform::gui
