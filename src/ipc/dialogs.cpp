#include "ipc/dialogs.hpp"

namespace penwick::ipc {

void ScriptedDialogs::answer_next(std::vector<fs::path> paths) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(paths));
}

std::vector<fs::path> ScriptedDialogs::next_answer() {
  std::lock_guard lock(mutex_);
  if (answers_.empty()) return {};
  std::vector<fs::path> answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

std::optional<fs::path> ScriptedDialogs::next_single_answer() {
  std::vector<fs::path> answer = next_answer();
  if (answer.empty()) return std::nullopt;
  return answer.front();
}

std::expected<std::optional<fs::path>, std::string> ScriptedDialogs::choose_folder(const std::string&) {
  return next_single_answer();
}

std::expected<std::vector<fs::path>, std::string> ScriptedDialogs::open_files(const std::string&, const FileFilter&) {
  return next_answer();
}

std::expected<std::optional<fs::path>, std::string> ScriptedDialogs::save_file(const std::string&, const std::string&,
                                                                               const FileFilter&) {
  return next_single_answer();
}

}  // namespace penwick::ipc
