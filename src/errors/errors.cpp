/*
 * Builds the error strings commands answer: a system message with its number, where UTF-8
 * validation stopped, fixed sentences for lock, prefix and clock failures, and a path in escaped
 * quotes.
 */
#include "errors/errors.hpp"

#include <cstring>

namespace penwick::errors {

std::string io_error_text(int error_number) {
  // Error number 2 gives the system's message for 2 followed by " (os error 2)".
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

std::string utf8_error_text(const Utf8Error& error) {
  const std::string index = std::to_string(error.valid_up_to);
  // An empty length means the input ended inside a character.
  if (!error.error_length) return "incomplete utf-8 byte sequence from index " + index;
  return "invalid utf-8 sequence of " + std::to_string(*error.error_length) + " bytes from index " + index;
}

std::string lock_error_text() { return "poisoned lock: another task failed inside"; }

std::string file_lock_error_text(FileLockFailure failure) {
  switch (failure) {
    case FileLockFailure::would_block:
      return "lock acquisition failed because the operation would block";
    case FileLockFailure::io_error:
      return "lock acquisition failed due to I/O error";
  }
  // Reached only for a value outside the enum; the text is then empty.
  return {};
}

std::string strip_prefix_error_text() { return "prefix not found"; }

std::string clock_error_text() { return "second time provided was later than self"; }

std::string quoted_path(std::string_view path) {
  std::string quoted = "\"";
  for (char c : path) {
    // For example a\b"c becomes "a\\b\"c" inside the quotes.
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace penwick::errors
