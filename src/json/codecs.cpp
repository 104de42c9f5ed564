/*
 * Reads JSON values into C++ scalars and enumerations, with typed errors: invalid_type when the
 * JSON kind is wrong, invalid_value when the kind fits but the value does not. An enumeration
 * arrives either as a bare string or as a one-key object. split_enumeration separates the name
 * from any payload, and rank_of_name finds the name's position in the variant list, accepting only
 * unit variants.
 */
#include "json/codecs.hpp"

namespace penwick::json {

ReadResult<std::uint64_t> detail::read_unsigned(const Value& value, std::uint64_t max, std::string_view expected) {
  // A negative integer is a number of the right kind but out of range, so it reports
  // invalid_value, not invalid_type.
  if (value.is(Kind::negative_integer)) return std::unexpected(invalid_value(value, expected));
  if (!value.is(Kind::unsigned_integer)) return std::unexpected(invalid_type(value, expected));
  // max is inclusive: with max 255, 255 reads and 256 is invalid_value.
  if (value.unsigned_integer() > max) return std::unexpected(invalid_value(value, expected));
  return value.unsigned_integer();
}

ReadResult<double> F64::read(const Value& value, Source) {
  // Any JSON number is accepted, whether integral or not.
  if (!value.is_number()) return std::unexpected(invalid_type(value, "f64"));
  return value.number();
}

ReadResult<bool> Bool::read(const Value& value, Source) {
  if (!value.is(Kind::boolean)) return std::unexpected(invalid_type(value, "a boolean"));
  return value.boolean();
}

ReadResult<std::string> String::read(const Value& value, Source) {
  if (!value.is(Kind::string)) return std::unexpected(invalid_type(value, "a string"));
  return std::string(value.string());
}

ReadResult<SplitEnumeration> split_enumeration(const Value& value) {
  // A bare string is a variant with no payload.
  if (value.is(Kind::string)) return SplitEnumeration{value.string(), std::nullopt};
  if (!value.is(Kind::object)) return std::unexpected(invalid_type(value, "string or map"));
  const Members members = value.members();
  // Both an empty object and an object with two keys fail here.
  if (members.size() != 1) return std::unexpected(invalid_value(value, "map with a single key"));
  Member only = members.front();
  return SplitEnumeration{only.key, std::move(only.value)};
}

std::expected<std::size_t, std::string> rank_of_name(std::span<const std::string_view> names,
                                                     const EnumerationName& given) {
  const auto found = std::find(names.begin(), names.end(), given.name);
  if (found == names.end()) {
    std::string message = "unknown variant `" + std::string(given.name) + "`, expected ";
    // Two names read as "expected `a` or `b`"; any other count is listed, e.g. three give "one of
    // `a`, `b`, `c`".
    if (names.size() == 2) {
      message += "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
    } else {
      message += "one of ";
      for (std::size_t i = 0; i < names.size(); ++i) {
        message += (i == 0 ? "`" : ", `") + std::string(names[i]) + "`";
      }
    }
    return std::unexpected(std::move(message));
  }
  // A null payload counts as none, so {"a": null} reads like "a".
  if (given.payload != nullptr && !given.payload->is(Kind::null)) {
    return std::unexpected(invalid_type(*given.payload, "unit").message);
  }
  // The rank is the index in names: for names a, b, c, the name "c" gives 2.
  return static_cast<std::size_t>(found - names.begin());
}

}  // namespace penwick::json
