// Codecs: one small type per JSON value type, naming the C++ type it reads
// into and how it reads and writes it. Records (record.hpp) list a codec for
// each key. A codec is any type with
//   using type = ...;
//   static ReadResult<type> read(const Value& value, Source source);
//   static void write(const type& value, JsonWriter& out);    // if written
// so a module adds its own (paths, style maps) beside its records.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/read_error.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace penwick::json {

template <typename C>
concept ReadableCodec = requires(const Value& value, Source source) {
  { C::read(value, source) } -> std::same_as<ReadResult<typename C::type>>;
};

template <typename C>
concept WritableCodec = requires(const typename C::type& value, JsonWriter& out) { C::write(value, out); };

// A string literal usable as a template argument: a codec's expected text.
template <std::size_t N>
struct FixedText {
  char text[N];
  constexpr FixedText(const char (&literal)[N]) { std::copy_n(literal, N, text); }
  [[nodiscard]] constexpr std::string_view view() const { return {text, N - 1}; }
};

namespace detail {
// An unsigned integer up to `max`; a negative integer or one above `max` is an
// invalid value, any other kind (floats included) an invalid type.
[[nodiscard]] ReadResult<std::uint64_t> read_unsigned(const Value& value, std::uint64_t max, std::string_view expected);
}  // namespace detail

template <std::unsigned_integral T, FixedText expected>
struct UnsignedCodec {
  using type = T;
  static ReadResult<T> read(const Value& value, Source) {
    auto result = detail::read_unsigned(value, std::numeric_limits<T>::max(), expected.view());
    if (!result) return std::unexpected(std::move(result.error()));
    return static_cast<T>(*result);
  }
  static void write(T value, JsonWriter& out) { out.unsigned_integer(value); }
};

// Positions, lengths and counts; the other three differ in range or only in
// the text that names them.
using Usize = UnsignedCodec<std::size_t, "usize">;
using U64 = UnsignedCodec<std::uint64_t, "u64">;
using U32 = UnsignedCodec<std::uint32_t, "u32">;
using U8 = UnsignedCodec<std::uint8_t, "u8">;

// Any JSON number; written with ".0" for a whole value, null when not finite.
struct F64 {
  using type = double;
  static ReadResult<double> read(const Value& value, Source source);
  static void write(double value, JsonWriter& out) { out.number(value); }
};

struct Bool {
  using type = bool;
  static ReadResult<bool> read(const Value& value, Source source);
  static void write(bool value, JsonWriter& out) { out.boolean(value); }
};

// Taken unchanged: no trimming, no normalisation.
struct String {
  using type = std::string;
  static ReadResult<std::string> read(const Value& value, Source source);
  static void write(std::string_view value, JsonWriter& out) { out.string(value); }
};

// A JSON array; the first element that fails fails the list.
template <typename C>
struct ListOf {
  using type = std::vector<typename C::type>;
  static ReadResult<type> read(const Value& value, Source source) {
    if (!value.is(Kind::array)) return std::unexpected(invalid_type(value, "a sequence"));
    type list;
    list.reserve(value.items().size());
    for (const Value& item : value.items()) {
      auto element = C::read(item, source);
      if (!element) return std::unexpected(std::move(element.error()));
      list.push_back(std::move(*element));
    }
    return list;
  }
  static void write(const type& list, JsonWriter& out) {
    out.begin_array();
    for (const auto& element : list) C::write(element, out);
    out.end_array();
  }
};

// A JSON object from string keys; of a key met twice the last value stays.
// Written in ascending byte order of the keys.
template <typename C>
struct MapOf {
  using type = std::map<std::string, typename C::type>;
  static ReadResult<type> read(const Value& value, Source source) {
    if (!value.is(Kind::object)) return std::unexpected(invalid_type(value, "a map"));
    type map;
    for (const Member& member : value.members()) {
      auto element = C::read(member.value, source);
      if (!element) return std::unexpected(std::move(element.error()));
      map.insert_or_assign(std::string(member.key), std::move(*element));
    }
    return map;
  }
  static void write(const type& map, JsonWriter& out) {
    out.begin_object();
    for (const auto& [key, element] : map) {
      out.key(key);
      C::write(element, out);
    }
    out.end_object();
  }
};

// null is none; anything else is read as C. As a record's key, an absent key
// is none too (in the object form).
template <typename C>
struct Optional {
  using type = std::optional<typename C::type>;
  static ReadResult<type> read(const Value& value, Source source) {
    if (value.is(Kind::null)) return type{};
    auto inner = C::read(value, source);
    if (!inner) return std::unexpected(std::move(inner.error()));
    return type(std::move(*inner));
  }
  static void write(const type& value, JsonWriter& out) {
    if (value) {
      C::write(*value, out);
    } else {
      out.null();
    }
  }
};

template <typename C>
inline constexpr bool is_optional_codec = false;
template <typename C>
inline constexpr bool is_optional_codec<Optional<C>> = true;

// Enumerations without data: a JSON string holding the name, or an object
// with exactly that one key whose value (the payload) must be null.
struct EnumerationName {
  std::string_view name;
  const Value* payload = nullptr;  // none for the plain string
};

// A found enumeration taken apart; `name` is valid while `payload` or the
// value read lives.
struct SplitEnumeration {
  std::string_view name;
  std::optional<Value> payload;  // none for the plain string
};

// Takes the name and payload apart: "invalid value: map, expected map with a
// single key" for an object of any other size, "invalid type: ..., expected
// string or map" for other kinds.
[[nodiscard]] ReadResult<SplitEnumeration> split_enumeration(const Value& value);

// The rank of `given`'s name among `names`, or "unknown variant `x`, expected
// one of `a`, `b`, `c`" (`a` or `b` for two names); then a payload that is not
// null fails with "invalid type: ..., expected unit".
[[nodiscard]] std::expected<std::size_t, std::string> rank_of_name(std::span<const std::string_view> names,
                                                                   const EnumerationName& given);

// Reads through `visit`, a function (std::string_view name, const Value*
// payload) -> std::expected<E, std::string>, which owns the names.
template <typename E, auto visit>
struct EnumerationOf {
  using type = E;
  static ReadResult<E> read(const Value& value, Source) {
    auto given = split_enumeration(value);
    if (!given) return std::unexpected(std::move(given.error()));
    std::expected<E, std::string> result = visit(given->name, given->payload ? &*given->payload : nullptr);
    if (!result) return std::unexpected(ReadError{std::move(result.error()), value.position()});
    return *result;
  }
};

}  // namespace penwick::json
