// Running one piece of work on a thread of its own with a chosen stack size,
// and waiting for it.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace penwick::platform {

// Runs `work` on a new thread whose stack holds `stack_bytes`, and returns
// once it has ended. The error text of the system when the thread cannot be
// started.
[[nodiscard]] std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes,
                                                                       std::function<void()> work);

}  // namespace penwick::platform
