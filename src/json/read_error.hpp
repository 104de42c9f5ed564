// The failures of reading a value as a type, and the messages they carry.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace penwick::json {

// Where the value being read came from; the messages differ slightly.
enum class Source {
  argument,  // a command's parsed argument: no positions
  change,    // a value inside a library operation record: no positions
  text,      // a tree parsed from JSON text: repeated keys fail, positions added
};

struct ReadError {
  std::string message;
  Position position;  // where reading stopped; used for text only
};

using ReadStatus = std::expected<void, ReadError>;
template <typename T>
using ReadResult = std::expected<T, ReadError>;

// "invalid type: <description>, expected <expected>".
[[nodiscard]] ReadError invalid_type(const Value& found, std::string_view expected);
// "invalid value: <description>, expected <expected>": right kind, out of range.
[[nodiscard]] ReadError invalid_value(const Value& found, std::string_view expected);
// "missing field `key`", at the end of the object.
[[nodiscard]] ReadError missing_field(std::string_view key, Position object_end);
// "duplicate field `key`", at the repeated key.
[[nodiscard]] ReadError duplicate_field(std::string_view key, Position key_position);
// "invalid length <count>, expected <record text> with <keys> elements".
[[nodiscard]] ReadError too_few_elements(std::size_t count, std::string_view record_text, std::size_t keys,
                                         Position array_end);
// Elements left over after the last key: "invalid length <length>, expected
// fewer elements in array" for an argument, "... expected <keys> elements in
// sequence" inside a change, "trailing characters" at the first extra
// element in text.
[[nodiscard]] ReadError too_many_elements(std::size_t length, std::size_t keys, Source source, Position extra);

// The message a caller answers: for text followed by " at line L column C".
[[nodiscard]] std::string message_of(ReadError error, Source source);

}  // namespace penwick::json
