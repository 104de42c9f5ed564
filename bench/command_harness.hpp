// The command layer of one process over a library in a folder, called through
// the same dispatcher the window uses.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>

#include "ipc/dispatch.hpp"

namespace penwick::bench {

class CommandHarness {
 public:
  // The library is "Penwick/文稿箱" below `base`/docs.
  explicit CommandHarness(const std::filesystem::path& base)
      : writer_(ipc::WorkspaceFolders{base / "app", base / "docs" / "Penwick" / "文稿箱"}) {}

  // The reply; an error ends the benchmark.
  ipc::Reply call(std::string_view name, std::string payload) {
    ipc::Reply reply = answer(name, std::move(payload)).get();
    if (reply.form == ipc::Reply::Form::error) {
      std::fprintf(stderr, "%.*s failed: %s\n", static_cast<int>(name.size()), name.data(), reply.body.c_str());
      std::exit(1);
    }
    return reply;
  }

  // The reply to come, whatever it is.
  std::future<ipc::Reply> answer(std::string_view name, std::string payload) {
    auto answered = std::make_shared<std::promise<ipc::Reply>>();
    std::future<ipc::Reply> future = answered->get_future();
    ipc::dispatch_command(app_, name, std::move(payload),
                          [answered](ipc::Reply reply) { answered->set_value(std::move(reply)); });
    return future;
  }

 private:
  ipc::Writer writer_;
  ipc::ScriptedDialogs dialogs_;
  ipc::BlockingPool pool_;
  word_preview::Preview preview_;
  ipc::App app_{writer_, dialogs_, pool_, preview_};
};

inline std::string item_json(std::string_view root, std::string_view rel) {
  return R"({"root":")" + std::string(root) + R"(","rel":")" + std::string(rel) + R"("})";
}

}  // namespace penwick::bench
