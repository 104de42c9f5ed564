// The module's two atomic writes, with the visibility of the temporary file
// that holds the new bytes until they are put in place: named beside the
// library's documents, hidden in a folder the writer chose for an export.
// Shared by this module's files; callers elsewhere use files.hpp.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_system.hpp"

namespace penwick::files {

// `write_file_if_unchanged` staged in a temporary file of `visibility`.
[[nodiscard]] std::expected<std::string, std::string> replace_if_unchanged(const std::filesystem::path& path,
                                                                           std::string_view expected,
                                                                           std::string_view bytes,
                                                                           platform::Visibility visibility);

// `write_new_file` staged in a temporary file of `visibility`.
[[nodiscard]] std::expected<void, std::string> create_new_file(const std::filesystem::path& path,
                                                               std::string_view bytes,
                                                               platform::Visibility visibility);

}  // namespace penwick::files
