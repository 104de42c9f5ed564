// Shared by the Linux implementation files only: the one way a system call
// passes the failure-injection seam, and the error value it then gives.
#pragma once

#include <cerrno>
#include <expected>
#include <filesystem>
#include <string>

#include "errors/errors.hpp"
#include "platform/fault_injection.hpp"

namespace penwick::platform {

inline std::unexpected<std::string> io_failure(int error_number) {
  return std::unexpected(errors::io_error_text(error_number));
}

// Runs a system call unless a failure is injected for its kind; returns 0 or
// the errno.
template <typename Call>
int checked_call(Operation operation, Call call) {
  if (auto injected = take_injected_failure(operation)) return *injected;
  int result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result == -1 ? errno : 0;
}

// Syncs the folder that holds `path`, so that a name just made there survives
// a power cut. The name change has already taken effect, so a failure is not
// reported: the caller would believe the old state is still in place.
void sync_folder_of(const std::filesystem::path& path);

}  // namespace penwick::platform
