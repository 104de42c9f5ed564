// The table of commands the dispatcher knows. Each entry decodes its named
// arguments in their fixed order (the first bad one ends the command with its
// argument error) and runs the body.
//
// Most commands run whole on a pool thread (`CommandRun`). A few begin within
// the dispatcher's own call (`CommandStart`): one that is answered at once
// (`release_word`), or one whose first step must happen in the order the
// commands were invoked, before its body goes to the pool (`prepare_word`
// claims the preview slot, so the preparation asked for last wins).
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <variant>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"

namespace penwick::ipc {

using CommandRun = Reply (*)(App& app, const json::Value& arguments);

// The rest of a started command, for the pool.
using PoolTask = std::function<Reply()>;
// The reply already, or the task that will give it.
using Started = std::variant<Reply, PoolTask>;
using CommandStart = Started (*)(App& app, const json::Value& arguments);

struct Command {
  std::string_view name;
  std::variant<CommandRun, CommandStart> body;
};

[[nodiscard]] std::span<const Command> commands();

}  // namespace penwick::ipc
