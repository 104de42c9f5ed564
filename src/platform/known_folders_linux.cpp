/*
 * Finds the per-user folders through GLib's lookups and refuses any path it returns that is not
 * absolute. The application and documents folders fail with the shell's unknown-path text, while
 * the home and state folders are simply absent. The documents folder falls back to the home folder
 * joined with "Documents".
 */
#include <glib.h>

#include "platform/known_folders.hpp"

namespace penwick::platform {
namespace {

// The shell's text for a folder it cannot find.
std::unexpected<std::string> unknown_path() { return std::unexpected(std::string("unknown path")); }

}  // namespace

std::expected<std::filesystem::path, std::string> application_folder() {
  const char* data = g_get_user_data_dir();
  if (!data || !g_path_is_absolute(data)) return unknown_path();
  return std::filesystem::path(data) / application_identifier;
}

std::optional<std::filesystem::path> home_folder() {
  const char* home = g_get_home_dir();
  if (!home || !g_path_is_absolute(home)) return std::nullopt;
  return std::filesystem::path(home);
}

std::expected<std::filesystem::path, std::string> documents_folder() {
  // A documents folder that is unset or relative falls back to ~/Documents, so only a missing home
  // makes this fail.
  if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) {
    if (g_path_is_absolute(documents)) return std::filesystem::path(documents);
  }
  const auto home = home_folder();
  if (!home) return unknown_path();
  return *home / "Documents";
}

std::optional<std::filesystem::path> state_folder() {
  const char* state = g_get_user_state_dir();
  if (!state || !g_path_is_absolute(state)) return std::nullopt;
  return std::filesystem::path(state);
}

}  // namespace penwick::platform
