// The command dispatcher: matches an invoked name and answers exactly one
// Reply through `reply`. A command that runs on the pool replies from the
// pool thread that ran it; a started command runs its first stage on the
// calling thread, and one answered there (`release_word`, an argument error)
// replies before `dispatch_command` returns.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ipc/app.hpp"
#include "ipc/commands.hpp"
#include "ipc/reply.hpp"

namespace penwick::ipc {

using ReplySink = std::function<void(Reply)>;

// A name that no command has is answered at once with "Command <name> not
// found". A body that throws is answered "task <n> failed: <message>", and
// every writer-state lock it held stays poisoned.
void dispatch_command(App& app, std::string_view name, std::string payload, ReplySink reply);

// Runs one command whole on the calling thread, as the pool would: the
// payload parsed, the arguments decoded, the body run, an exception turned
// into the crash text.
[[nodiscard]] Reply run_command_task(App& app, const Command& command, std::string_view payload);

}  // namespace penwick::ipc
