// Shared by the Linux implementation files only: the one way a system call
// passes the failure-injection seam, and the error value it then gives.
#pragma once

#include <cerrno>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "errors/errors.hpp"
#include "platform/fault_injection.hpp"
#include "platform/folders.hpp"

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

// A regular file open for reading, and its size.
struct OpenedFile {
  int descriptor;
  std::uint64_t size;
};

enum class FinalLink { follow, refuse };

// Opens `path` for reading without ever waiting on a FIFO (O_NONBLOCK), and
// only when it is a regular file (EINVAL otherwise): the open file, closed by
// the caller, or the errno. Injection kind: read.
[[nodiscard]] std::expected<OpenedFile, int> open_regular_file(const std::filesystem::path& path, FinalLink link);

// Syncs the folder that holds `path`, so that a name just made there survives
// a power cut. The name change has already taken effect, so a failure is not
// reported: the caller would believe the old state is still in place.
void sync_folder_of(const std::filesystem::path& path);

// The entries of the open folder `folder` (but "." and ".."), kinds as seen
// without following links, or the errno; no failure injection. The
// descriptor stays open for the caller.
[[nodiscard]] std::expected<std::vector<FolderEntry>, int> entries_of(int folder);

// Makes a temporary file or staging folder just created through `descriptor`
// held (see leftovers.hpp) for as long as the descriptor stays open. False
// when a cleaner removed it before the hold was taken: the maker draws a new
// name.
[[nodiscard]] bool hold_new_entry(int descriptor);

// Holds an unnamed temporary file from its creation, so that it is held
// already when it gets a name.
void hold_unnamed_entry(int descriptor);

}  // namespace penwick::platform
