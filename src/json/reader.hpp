// The strict JSON reader: UTF-8 text in, a value tree out, every object's
// members in the order of the text with repeated keys kept.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace penwick::json {

// Arrays and objects may nest this deep; one more fails the parse.
inline constexpr std::size_t max_nesting = 128;

// The whole of `text` as one value; only blank, tab, line feed and carriage
// return may surround it. A leading byte-order mark is refused. A failure is
// the fault ("EOF while parsing an object", "trailing comma", "expected value",
// "trailing characters", "recursion limit exceeded", ...) followed by
// " at line L column C" of the byte where reading stopped. The tree keeps
// the text: `text` itself when the caller gives it up, else a copy.
[[nodiscard]] std::expected<Value, std::string> parse_json(std::string&& text);
[[nodiscard]] std::expected<Value, std::string> parse_json(std::string_view text);
[[nodiscard]] inline std::expected<Value, std::string> parse_json(const char* text) {
  return parse_json(std::string_view(text));
}

// "message at line L column C".
[[nodiscard]] std::string with_position(std::string_view message, Position position);

}  // namespace penwick::json
