// penwick-call [--app-folder DIR] [--documents DIR] [--choose PATH]... NAME [JSON] [NAME [JSON]]...
//
// Runs commands one after the other through the same dispatcher the window
// uses, against the library of that application folder, without a window,
// sharing one process's state (so `word_pages` can follow `prepare_word`). A
// JSON answer (or the raw bytes of a document answer) goes to standard output;
// an error string goes to standard error, and the exit code is then 1. Each
// --choose path answers the next native dialog (all of them together for a
// multiple choice); without one, a dialog is cancelled.
#include <cstdio>
#include <future>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/dispatch.hpp"
#include "library/workspace.hpp"
#include "platform/known_folders.hpp"

namespace {

using penwick::ipc::Reply;

struct Call {
  std::string name;
  std::string payload = "{}";
};

struct Options {
  std::optional<std::filesystem::path> app_folder;
  std::optional<std::filesystem::path> documents;
  std::vector<std::filesystem::path> choices;
  std::vector<Call> calls;
};

int usage() {
  std::cerr << "usage: penwick-call [--app-folder DIR] [--documents DIR] [--choose PATH]... NAME [JSON] [NAME [JSON]]...\n";
  return 2;
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool has_value = i + 1 < argc;
    if (argument == "--app-folder" && has_value) {
      options.app_folder = std::filesystem::absolute(argv[++i]);
    } else if (argument == "--documents" && has_value) {
      options.documents = std::filesystem::absolute(argv[++i]);
    } else if (argument == "--choose" && has_value) {
      options.choices.emplace_back(argv[++i]);
    } else if (argument.starts_with('{')) {
      // A payload is a JSON object: it belongs to the name before it.
      if (options.calls.empty()) return std::nullopt;
      options.calls.back().payload = argument;
    } else {
      options.calls.push_back({std::string(argument)});
    }
  }
  if (options.calls.empty()) return std::nullopt;
  return options;
}

penwick::ipc::WorkspaceFolders folders_of(const Options& options) {
  penwick::ipc::WorkspaceFolders folders = penwick::ipc::user_workspace_folders();
  if (options.app_folder) folders.app_folder = *options.app_folder;
  if (options.documents) {
    folders.default_library = *options.documents / std::filesystem::path(std::string(penwick::library::default_library_rel));
  }
  return folders;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) return usage();

  penwick::ipc::Writer writer(folders_of(*options));
  penwick::ipc::ScriptedDialogs dialogs;
  if (!options->choices.empty()) dialogs.answer_next(options->choices);
  penwick::ipc::BlockingPool pool;
  penwick::word_preview::Preview preview;
  penwick::ipc::App app{writer, dialogs, pool, preview};

  int status = 0;
  for (const Call& call : options->calls) {
    std::promise<Reply> answered;
    penwick::ipc::dispatch_command(app, call.name, call.payload,
                                   [&answered](Reply reply) { answered.set_value(std::move(reply)); });
    const Reply reply = answered.get_future().get();
    if (reply.form == Reply::Form::error) {
      std::cerr << reply.body << '\n';
      status = 1;
      continue;
    }
    std::fwrite(reply.body.data(), 1, reply.body.size(), stdout);
    if (reply.form == Reply::Form::json) std::fputc('\n', stdout);
  }
  return status;
}
