#include "ipc/dispatch.hpp"

#include <algorithm>
#include <atomic>
#include <exception>

#include "json/reader.hpp"

namespace penwick::ipc {
namespace {

const Command* find_command(std::string_view name) {
  const auto table = commands();
  const auto found = std::ranges::find(table, name, &Command::name);
  return found == table.end() ? nullptr : &*found;
}

std::uint64_t next_task_number() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// The whole payload is parsed before any argument is read; arguments then see
// each key once, in byte order.
Reply run_command(App& app, const Command& command, std::string_view payload) {
  auto parsed = json::parse_json(payload);
  if (!parsed) return error_reply(std::move(parsed.error()));
  return command.run(app, json::canonical(std::move(*parsed)));
}

}  // namespace

// The task boundary: an exception becomes the crash text, after the guards it
// unwound through have poisoned their locks.
Reply run_command_task(App& app, const Command& command, std::string_view payload) {
  const std::string task_name = "task " + std::to_string(next_task_number());
  try {
    return run_command(app, command, payload);
  } catch (const std::exception& failure) {
    return error_reply(task_name + " failed: " + failure.what());
  } catch (...) {
    return error_reply(task_name + " failed");
  }
}

void dispatch_command(App& app, std::string_view name, std::string payload, ReplySink reply) {
  const Command* command = find_command(name);
  if (command == nullptr) {
    reply(error_reply("Command " + std::string(name) + " not found"));
    return;
  }
  app.pool.submit([&app, command, payload = std::move(payload), reply = std::move(reply)] {
    reply(run_command_task(app, *command, payload));
  });
}

}  // namespace penwick::ipc
