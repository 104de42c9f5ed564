/*
 * Answers dialogs from a queue of scripted path lists and records every request, so a test can
 * check the titles, suggested names and filters each dialog was opened with. All three dialog
 * kinds funnel through next_answer. It logs the request and pops the oldest answer under one
 * mutex, so dialogs opened from several pool threads each take a distinct answer.
 */
#include "ipc/dialogs.hpp"

namespace penwick::ipc {

void ScriptedDialogs::answer_next(std::vector<fs::path> paths) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(paths));
}

std::vector<DialogRequest> ScriptedDialogs::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<fs::path> ScriptedDialogs::next_answer(DialogRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  // With no answer queued the request is still recorded, and the dialog reads as cancelled: an
  // empty list, or none for a single-choice dialog.
  if (answers_.empty()) return {};
  std::vector<fs::path> answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

std::optional<fs::path> ScriptedDialogs::next_single_answer(DialogRequest request) {
  std::vector<fs::path> answer = next_answer(std::move(request));
  if (answer.empty()) return std::nullopt;
  return answer.front();
}

std::expected<std::optional<fs::path>, std::string> ScriptedDialogs::choose_folder(const std::string& title) {
  return next_single_answer({.title = title});
}

std::expected<std::vector<fs::path>, std::string> ScriptedDialogs::open_files(const std::string& title,
                                                                              const FileFilter& filter) {
  return next_answer({.title = title, .filter = filter});
}

std::expected<std::optional<fs::path>, std::string> ScriptedDialogs::save_file(const std::string& title,
                                                                               const std::string& suggested_name,
                                                                               const FileFilter& filter) {
  return next_single_answer({.title = title, .suggested_name = suggested_name, .filter = filter});
}

}  // namespace penwick::ipc
