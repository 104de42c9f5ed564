// The per-user folders the program starts from. Callers take them as
// parameters so tests and tools can point them elsewhere.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace penwick::platform {

// The application folder: the XDG data folder ($XDG_DATA_HOME, by default
// ~/.local/share) joined with the application identifier.
[[nodiscard]] std::expected<std::filesystem::path, std::string> application_folder();

// The user's home folder; none when it is not an absolute path.
[[nodiscard]] std::optional<std::filesystem::path> home_folder();

// The user's documents folder (XDG user dirs), else ~/Documents.
[[nodiscard]] std::expected<std::filesystem::path, std::string> documents_folder();

// The XDG state folder ($XDG_STATE_HOME, by default ~/.local/state); none
// when neither names an absolute path.
[[nodiscard]] std::optional<std::filesystem::path> state_folder();

// The application identifier that names the application folder.
inline constexpr const char* application_identifier = "app.penwick.writer";

}  // namespace penwick::platform
