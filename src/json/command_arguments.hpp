// Reading a command's named arguments and the error strings of a failed one.
// `arguments` is the canonical tree of the JSON object the interface sent.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/codecs.hpp"
#include "json/read_error.hpp"
#include "json/value.hpp"

namespace penwick::json {

// "invalid args `key` for command `command`: message".
[[nodiscard]] std::string argument_error(std::string_view command, std::string_view key, std::string_view message);

// "command <command> missing required key <key>".
[[nodiscard]] std::string missing_argument_error(std::string_view command, std::string_view key);

// The argument under `key` read as C. An absent key is none for an Optional
// codec and otherwise fails with the missing-key message; null is not absent.
// Failures carry the argument wrapper.
template <ReadableCodec C>
[[nodiscard]] std::expected<typename C::type, std::string> read_argument(const Value& arguments,
                                                                         std::string_view command,
                                                                         std::string_view key) {
  const std::optional<Value> value = find_member(arguments, key);
  if (!value) {
    if constexpr (is_optional_codec<C>) {
      return typename C::type{};
    } else {
      return std::unexpected(argument_error(command, key, missing_argument_error(command, key)));
    }
  }
  auto result = C::read(*value, Source::argument);
  if (!result) return std::unexpected(argument_error(command, key, result.error().message));
  return std::move(*result);
}

}  // namespace penwick::json
