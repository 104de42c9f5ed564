// Appending one line to a small log that must never grow without bound and
// must never make its caller fail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace penwick::platform {

// Creates the file's folder and the file when missing, empties the file
// first when it is larger than `empty_above` bytes, then appends `line`.
// Every failure is ignored: a log that cannot be written is simply not written.
void append_log_line(const std::filesystem::path& file, std::string_view line, std::uint64_t empty_above);

// Whole seconds since 1970-01-01 UTC; 0 when the clock is earlier.
[[nodiscard]] std::uint64_t unix_seconds_now();

}  // namespace penwick::platform
