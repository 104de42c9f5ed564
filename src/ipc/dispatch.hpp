// The command dispatcher: matches an invoked name and runs the command's
// decoding and body as one task on the blocking pool, answering exactly one
// Reply through `reply` (from the pool thread that ran it).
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

// Runs one command on the calling thread, as a pool task does: the payload
// parsed, the arguments decoded, the body run, an exception turned into the
// crash text.
[[nodiscard]] Reply run_command_task(App& app, const Command& command, std::string_view payload);

}  // namespace penwick::ipc
