// penwick-call [--app-folder DIR] [--documents DIR] [--choose PATH]... NAME [JSON|@FILE] [NAME [JSON|@FILE]]...
//
// Runs commands, one after the other, through the same dispatcher the window
// uses, against one writer state (so a save can follow the read it edits),
// without a window. An argument that starts with "{" holds the arguments of
// the command named before it; "@FILE" reads them from that file. Each answer
// (JSON, or the raw bytes of a document answer) goes to standard output,
// followed by a line break; the first error goes to standard error and ends
// the run with exit code 1. Each --choose path answers the next native dialog
// (all of them together for a multiple choice); without one, a dialog is
// cancelled.
#include <cstdio>
#include <fstream>
#include <iterator>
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
  std::cerr << "usage: penwick-call [--app-folder DIR] [--documents DIR] [--choose PATH]... "
               "NAME [JSON|@FILE] [NAME [JSON|@FILE]]...\n";
  return 2;
}

std::optional<std::string> read_arguments_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An argument that holds a command's arguments rather than a command's name.
bool holds_arguments(std::string_view argument) { return argument.starts_with('{') || argument.starts_with('@'); }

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
    } else if (!holds_arguments(argument)) {
      options.calls.push_back({std::string(argument)});
    } else if (options.calls.empty() || options.calls.back().payload != "{}") {
      return std::nullopt;
    } else if (argument.starts_with('@')) {
      auto payload = read_arguments_file(std::string(argument.substr(1)));
      if (!payload) {
        std::cerr << "penwick-call: cannot read " << argument.substr(1) << '\n';
        return std::nullopt;
      }
      options.calls.back().payload = std::move(*payload);
    } else {
      options.calls.back().payload = std::string(argument);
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

  for (const Call& call : options->calls) {
    std::promise<Reply> answered;
    penwick::ipc::dispatch_command(app, call.name, call.payload,
                                   [&answered](Reply reply) { answered.set_value(std::move(reply)); });
    const Reply reply = answered.get_future().get();
    if (reply.form == Reply::Form::error) {
      std::cerr << reply.body << '\n';
      return 1;
    }
    std::fwrite(reply.body.data(), 1, reply.body.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  return 0;
}
