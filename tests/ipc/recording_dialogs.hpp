// A dialog fake for the command tests that look at what a dialog was asked to
// show: it answers the open and save dialogs with fixed paths (none cancels)
// and keeps every request in order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ipc/dialogs.hpp"

namespace penwick::ipc {

class RecordingDialogs final : public Dialogs {
 public:
  struct Request {
    std::string title;
    std::string suggested_name;  // empty for the open dialog
    FileFilter filter;
  };
  std::optional<fs::path> answer;    // of the save dialog
  std::vector<fs::path> chosen;      // of the open dialog
  std::vector<Request> requests;

  std::expected<std::optional<fs::path>, std::string> choose_folder(const std::string&) override { return std::nullopt; }
  std::expected<std::vector<fs::path>, std::string> open_files(const std::string& title,
                                                               const FileFilter& filter) override {
    requests.push_back({title, "", filter});
    return chosen;
  }
  std::expected<std::optional<fs::path>, std::string> save_file(const std::string& title,
                                                                const std::string& suggested_name,
                                                                const FileFilter& filter) override {
    requests.push_back({title, suggested_name, filter});
    return answer;
  }
};

}  // namespace penwick::ipc
