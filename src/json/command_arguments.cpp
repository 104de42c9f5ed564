/*
 * Builds the error strings of a failed command argument; read_argument nests the missing-key
 * message inside the argument message, so both appear in one string.
 */
#include "json/command_arguments.hpp"

namespace penwick::json {

std::string argument_error(std::string_view command, std::string_view key, std::string_view message) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " +
         std::string(message);
}

std::string missing_argument_error(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

}  // namespace penwick::json
