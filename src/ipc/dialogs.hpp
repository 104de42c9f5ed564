// The native file and folder dialogs, as the command bodies see them. The
// window's implementation opens them on the main thread while the body waits;
// tests and the command-line tool answer them from a script.
#pragma once

#include <deque>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace penwick::ipc {

namespace fs = std::filesystem;

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // None when the user cancels.
  [[nodiscard]] virtual std::expected<std::optional<fs::path>, std::string> choose_folder(const std::string& title) = 0;
  // Empty when the user cancels.
  [[nodiscard]] virtual std::expected<std::vector<fs::path>, std::string> open_files(const std::string& title,
                                                                                    const FileFilter& filter) = 0;
  // None when the user cancels.
  [[nodiscard]] virtual std::expected<std::optional<fs::path>, std::string> save_file(
      const std::string& title, const std::string& suggested_name, const FileFilter& filter) = 0;
};

// Answers each dialog with the next scripted answer; a dialog without one is
// cancelled. A single-choice dialog takes the first path of its answer.
class ScriptedDialogs final : public Dialogs {
 public:
  void answer_next(std::vector<fs::path> paths);

  std::expected<std::optional<fs::path>, std::string> choose_folder(const std::string& title) override;
  std::expected<std::vector<fs::path>, std::string> open_files(const std::string& title,
                                                               const FileFilter& filter) override;
  std::expected<std::optional<fs::path>, std::string> save_file(const std::string& title,
                                                                const std::string& suggested_name,
                                                                const FileFilter& filter) override;

 private:
  std::vector<fs::path> next_answer();
  std::optional<fs::path> next_single_answer();

  std::mutex mutex_;
  std::deque<std::vector<fs::path>> answers_;
};

}  // namespace penwick::ipc
