/*
 * Builds the ReadError for each way that reading a tree as a type can fail, and turns one into the
 * message a caller answers. Type and value errors describe the found value and sit at its
 * position; missing fields sit at the object's end, and duplicates at the repeated key.
 */
#include "json/read_error.hpp"

#include "json/reader.hpp"

namespace penwick::json {

namespace {

std::string elements(std::size_t count) {
  // Singular only for exactly one: 1 element, 0 elements, 2 elements.
  return std::to_string(count) + (count == 1 ? " element" : " elements");
}

}  // namespace

ReadError invalid_type(const Value& found, std::string_view expected) {
  return {"invalid type: " + describe(found) + ", expected " + std::string(expected), found.position()};
}

ReadError invalid_value(const Value& found, std::string_view expected) {
  return {"invalid value: " + describe(found) + ", expected " + std::string(expected), found.position()};
}

ReadError missing_field(std::string_view key, Position object_end) {
  return {"missing field `" + std::string(key) + "`", object_end};
}

ReadError duplicate_field(std::string_view key, Position key_position) {
  return {"duplicate field `" + std::string(key) + "`", key_position};
}

ReadError too_few_elements(std::size_t count, std::string_view record_text, std::size_t keys, Position array_end) {
  return {"invalid length " + std::to_string(count) + ", expected " + std::string(record_text) + " with " +
              elements(keys),
          array_end};
}

ReadError too_many_elements(std::size_t length, std::size_t keys, Source source, Position extra) {
  switch (source) {
    case Source::argument:
      return {"invalid length " + std::to_string(length) + ", expected fewer elements in array", extra};
    case Source::change:
      return {"invalid length " + std::to_string(length) + ", expected " + elements(keys) + " in sequence", extra};
    case Source::text:
      return {"trailing characters", extra};
  }
  // Reached only for a Source value that none of the cases name; it gives an empty message.
  return {};
}

std::string message_of(ReadError error, Source source) {
  // Only text carries positions; argument and change messages are returned without them.
  if (source == Source::text) return with_position(error.message, error.position);
  return std::move(error.message);
}

}  // namespace penwick::json
