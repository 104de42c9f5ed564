// penwick-call [--app-folder DIR] [--documents DIR] [--choose PATH]... NAME [JSON]
//
// Runs one command through the same dispatcher the window uses, against the
// library of that application folder, without a window. A JSON answer (or the
// raw bytes of a document answer) goes to standard output with exit code 0; an
// error string goes to standard error with exit code 1. Each --choose path
// answers the next native dialog (all of them together for a multiple
// choice); without one, a dialog is cancelled.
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

struct Options {
  std::optional<std::filesystem::path> app_folder;
  std::optional<std::filesystem::path> documents;
  std::vector<std::filesystem::path> choices;
  std::string name;
  std::string payload = "{}";
};

int usage() {
  std::cerr << "usage: penwick-call [--app-folder DIR] [--documents DIR] [--choose PATH]... NAME [JSON]\n";
  return 2;
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool has_value = i + 1 < argc;
    if (argument == "--app-folder" && has_value) {
      options.app_folder = std::filesystem::absolute(argv[++i]);
    } else if (argument == "--documents" && has_value) {
      options.documents = std::filesystem::absolute(argv[++i]);
    } else if (argument == "--choose" && has_value) {
      options.choices.emplace_back(argv[++i]);
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.empty() || positional.size() > 2) return std::nullopt;
  options.name = positional[0];
  if (positional.size() == 2) options.payload = positional[1];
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
  penwick::ipc::App app{writer, dialogs, pool};

  std::promise<Reply> answered;
  penwick::ipc::dispatch_command(app, options->name, options->payload,
                                 [&answered](Reply reply) { answered.set_value(std::move(reply)); });
  const Reply reply = answered.get_future().get();
  if (reply.form == Reply::Form::error) {
    std::cerr << reply.body << '\n';
    return 1;
  }
  std::fwrite(reply.body.data(), 1, reply.body.size(), stdout);
  if (reply.form == Reply::Form::json) std::fputc('\n', stdout);
  return 0;
}
