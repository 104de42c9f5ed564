// A process's worth of command state over a temporary folder: the application
// folder, a Documents folder whose "Penwick/文稿箱" becomes the library on
// first use, the writer state, scripted dialogs and the pool; `call` runs one
// command through the dispatcher and waits for its reply.
#pragma once

#include <future>
#include <string>
#include <string_view>

#include "ipc/dispatch.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "support/test_support.hpp"

namespace penwick::ipc {

inline void PrintTo(const Reply& reply, std::ostream* out) {
  static constexpr const char* forms[] = {"json", "bytes", "error"};
  *out << forms[static_cast<int>(reply.form)] << " \"" << reply.body << "\"";
}

class CommandFixture : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path app_folder = folder / "app";
  fs::path library = folder / "Documents" / "Penwick" / "文稿箱";
  Writer writer{WorkspaceFolders{app_folder, library}};
  ScriptedDialogs dialogs;
  BlockingPool pool;
  word_preview::Preview preview;
  App app{writer, dialogs, pool, preview};

  Reply call(std::string_view name, std::string payload = "{}") {
    std::promise<Reply> answered;
    dispatch_command(app, name, std::move(payload), [&](Reply reply) { answered.set_value(std::move(reply)); });
    return answered.get_future().get();
  }

  // The library folder exists once a command has loaded the workspace.
  void load() { ASSERT_EQ(call("workspace").form, Reply::Form::json); }

  // An `Item` argument.
  static std::string item(std::string_view root, std::string_view rel) {
    return R"({"root":")" + std::string(root) + R"(","rel":")" + std::string(rel) + R"("})";
  }
  static std::string item(std::string_view rel) { return item("managed", rel); }

  // One member of a JSON reply, written compact; empty when the reply is no
  // object holding it.
  static std::string member(const Reply& reply, std::string_view key) {
    auto parsed = json::parse_json(reply.body);
    const auto value = parsed ? json::find_member(*parsed, key) : std::nullopt;
    return value ? json::write_json(*value, json::Style::compact).value_or("") : "";
  }

  void write(std::string_view rel, std::string_view bytes) {
    fs::create_directories((library / rel).parent_path());
    testing::write_bytes(library / rel, bytes);
  }
};

}  // namespace penwick::ipc
