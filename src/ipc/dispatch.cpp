/*
 * Routes an invoked command by name to its body. dispatch_command sends CommandRun bodies whole to
 * the pool. For a CommandStart body it parses the payload and runs the first stage on the calling
 * thread. If that stage already answered, it replies at once; otherwise it queues the returned
 * PoolTask under the same task name. Every stage passes through at_task_boundary, so an escaping
 * exception becomes an error reply instead of leaving the sink unanswered.
 */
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

std::string next_task_name() {
  // The counter is shared by every thread, so it is atomic; names run "task 1", "task 2" and so
  // on, and a started command keeps one name across both of its stages.
  static std::atomic<std::uint64_t> counter{0};
  return "task " + std::to_string(++counter);
}

// The task boundary: an exception becomes the crash text, after the guards it
// unwound through have poisoned their locks.
template <typename Result, typename Work>
Result at_task_boundary(const std::string& task_name, Work&& work) {
  try {
    return work();
  } catch (const std::exception& failure) {
    return error_reply(task_name + " failed: " + failure.what());
  } catch (...) {
    return error_reply(task_name + " failed");
  }
}

// The whole payload is parsed before any argument is read; arguments then see
// each key once, in byte order.
std::expected<json::Value, Reply> parse_arguments(std::string_view payload) {
  auto parsed = json::parse_json(payload);
  if (!parsed) return std::unexpected(error_reply(std::move(parsed.error())));
  return json::canonical(std::move(*parsed));
}

Started start_command(App& app, CommandStart start, std::string_view payload) {
  auto arguments = parse_arguments(payload);
  if (!arguments) return std::move(arguments.error());
  return start(app, *arguments);
}

Reply finish(Started started) {
  if (Reply* reply = std::get_if<Reply>(&started)) return std::move(*reply);
  // Reached only when the start stage returned a task; run_command_task then runs that task on the
  // same thread instead of queueing it.
  return std::get<PoolTask>(started)();
}

}  // namespace

Reply run_command_task(App& app, const Command& command, std::string_view payload) {
  return at_task_boundary<Reply>(next_task_name(), [&] {
    if (const CommandStart* start = std::get_if<CommandStart>(&command.body)) {
      return finish(start_command(app, *start, payload));
    }
    auto arguments = parse_arguments(payload);
    if (!arguments) return std::move(arguments.error());
    return std::get<CommandRun>(command.body)(app, *arguments);
  });
}

void dispatch_command(App& app, std::string_view name, std::string payload, ReplySink reply) {
  const Command* command = find_command(name);
  if (command == nullptr) {
    reply(error_reply("Command " + std::string(name) + " not found"));
    return;
  }
  const CommandStart* start = std::get_if<CommandStart>(&command->body);
  if (start == nullptr) {
    // The pointer into the static command table stays valid while the job waits; `app` is captured
    // by reference, so it must outlive every queued job.
    app.pool.submit([&app, command, payload = std::move(payload), reply = std::move(reply)] {
      reply(run_command_task(app, *command, payload));
    });
    return;
  }
  const std::string task_name = next_task_name();
  Started started = at_task_boundary<Started>(task_name, [&] { return start_command(app, *start, payload); });
  if (Reply* now = std::get_if<Reply>(&started)) {
    reply(std::move(*now));
    return;
  }
  app.pool.submit([task_name, rest = std::get<PoolTask>(std::move(started)), reply = std::move(reply)] {
    reply(at_task_boundary<Reply>(task_name, rest));
  });
}

}  // namespace penwick::ipc
