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
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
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

// What a dialog was opened with; the parts a kind of dialog lacks stay empty.
struct DialogRequest {
  std::string title;
  std::string suggested_name;
  FileFilter filter;
  friend bool operator==(const DialogRequest&, const DialogRequest&) = default;
};

// Answers each dialog with the next scripted answer; a dialog without one is
// cancelled. A single-choice dialog takes the first path of its answer.
class ScriptedDialogs final : public Dialogs {
 public:
  void answer_next(std::vector<fs::path> paths);
  // Every dialog opened so far, oldest first.
  [[nodiscard]] std::vector<DialogRequest> requests();

  std::expected<std::optional<fs::path>, std::string> choose_folder(const std::string& title) override;
  std::expected<std::vector<fs::path>, std::string> open_files(const std::string& title,
                                                               const FileFilter& filter) override;
  std::expected<std::optional<fs::path>, std::string> save_file(const std::string& title,
                                                                const std::string& suggested_name,
                                                                const FileFilter& filter) override;

 private:
  std::vector<fs::path> next_answer(DialogRequest request);
  std::optional<fs::path> next_single_answer(DialogRequest request);

  std::mutex mutex_;
  std::deque<std::vector<fs::path>> answers_;
  std::vector<DialogRequest> requests_;
};

}  // namespace penwick::ipc
