// The one failure-injection seam: a test makes the Nth call of one kind of
// file-system operation fail with a chosen errno, so roll-back paths run
// against the real file system. The product never arms it.
#pragma once

#include <optional>

namespace penwick::platform {

enum class Operation {
  create_file,
  read,
  write,
  set_permissions,
  sync,
  rename,
  remove,
  create_folder,
  copy,
};

// The `nth_call`-th call (1 = the next one) of `operation` from now on fails
// with `error_number`; later calls succeed again.
void inject_failure(Operation operation, int nth_call, int error_number);

// The process raises `signal_number` before it makes the `nth_call`-th call
// of `operation`, for tests that run the work in a child process: SIGKILL is
// a crash at exactly that step, SIGSTOP holds the child there until it is
// continued (the call is then made).
void inject_signal(Operation operation, int nth_call, int signal_number);
void clear_injected_failures();

// Called by the platform layer before each real operation: the errno to fail
// with, or empty to go ahead.
[[nodiscard]] std::optional<int> take_injected_failure(Operation operation);

}  // namespace penwick::platform
