// The table of commands the dispatcher knows. Each entry decodes its named
// arguments in their fixed order (the first bad one ends the command with its
// argument error) and runs the body; it runs on a pool thread.
#pragma once

#include <span>
#include <string_view>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"

namespace penwick::ipc {

using CommandRun = Reply (*)(App& app, const json::Value& arguments);

struct Command {
  std::string_view name;
  CommandRun run;
};

[[nodiscard]] std::span<const Command> commands();

}  // namespace penwick::ipc
