// Turning failures of the platform and its libraries into the one error string
// a command answers. Codes and fixed sentences live with the modules that
// raise them; this header holds only the conversions shared by all.
#pragma once

#include <cstddef>
#include <exception>
#include <expected>
#include <optional>
#include <string>
#include <utility>

namespace penwick::errors {

// Where UTF-8 validation stopped: `valid_up_to` is the byte index of the first
// bad sequence; `error_length` is its length, or empty when the input ends
// inside a character.
struct Utf8Error {
  std::size_t valid_up_to = 0;
  std::optional<std::size_t> error_length;
};

enum class FileLockFailure { would_block, io_error };

// The system's message, " (os error N)".
[[nodiscard]] std::string io_error_text(int error_number);

// "invalid utf-8 sequence of N bytes from index I" or
// "incomplete utf-8 byte sequence from index I".
[[nodiscard]] std::string utf8_error_text(const Utf8Error& error);

// A lock of the shared command state whose earlier holder failed inside.
[[nodiscard]] std::string lock_error_text();

[[nodiscard]] std::string file_lock_error_text(FileLockFailure failure);

// A path that does not lie below the base it was expected under.
[[nodiscard]] std::string strip_prefix_error_text();

// A time stamp later than the clock's reading.
[[nodiscard]] std::string clock_error_text();

// A path in double quotes, each backslash and double quote escaped, as the
// temporary-file facility names the file it failed on.
[[nodiscard]] std::string quoted_path(std::string_view path);

// Runs `work` (which answers a std::expected with a string error) so that
// its failures stay its own: an exception it throws, memory exhausted by what
// it found on disk above all, becomes its error text instead of ending the
// task that called it, whose locks would stay poisoned. For work that only
// settles what earlier runs left and must never stop the command around it.
template <typename Work>
[[nodiscard]] auto contain_failures(Work&& work) -> decltype(std::forward<Work>(work)()) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::exception& failure) {
    return std::unexpected(std::string(failure.what()));
  }
}

}  // namespace penwick::errors
