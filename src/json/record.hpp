// Records: a C++ struct described once by the table of its keys, in key
// order, each with its member, codec and presence. The one description serves
// the object form and the array form, reads from parsed values and from JSON
// text, and writing. For example, beside the struct Edit and in its namespace:
//
//   const json::Record<Edit>& description(std::type_identity<Edit>) {
//     static constexpr Field<Edit> fields[] = {
//         field<&Edit::from, Usize>("from"),
//         field<&Edit::to, Usize>("to"),
//         field<&Edit::text, String>("text"),
//     };
//     static constexpr Record<Edit> record{.name = "Edit", .fields = fields};
//     return record;
//   }
//
// Reading starts from a default-constructed struct, so a member's initial
// value is the default of a key with Presence::defaulted.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "json/codecs.hpp"
#include "json/read_error.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace penwick::json {

enum class Presence {
  required,   // absent: "missing field" (an Optional key reads as none in the object form)
  defaulted,  // absent, or beyond the end of the array form: keeps its initial value
};

enum class Omit {
  never,
  when_empty,  // not written when none, false, zero or empty
};

template <typename R>
struct Field {
  std::string_view key;
  Presence presence = Presence::required;
  Omit omit = Omit::never;
  bool absent_is_none = false;
  ReadStatus (*read)(R& record, const Value& value, Source source) = nullptr;   // null: never read
  void (*write)(const R& record, JsonWriter& out) = nullptr;                      // null: never written
  bool (*is_empty)(const R& record) = nullptr;
};

enum class Forms { object_and_array, object_only };

// The members of an object that its record does not name, for a record that
// must write them back: each value in canonical form (a key repeated inside
// keeps its last value, objects hold their keys in ascending byte order).
using UnknownKeys = std::map<std::string, Value>;

template <typename R>
struct Record {
  std::string_view name;                // messages say "struct " and the name
  std::span<const Field<R>> fields;     // in key order, which is also the array form's order
  Forms forms = Forms::object_and_array;
  std::string_view kind = "struct ";    // a variant of a tagged union says "struct variant "
  // Unset: unknown members are skipped. Set: the object form keeps them there
  // (of a key met twice, the last), and writing puts them after the known
  // keys in ascending byte order.
  UnknownKeys R::*unknown_keys = nullptr;
};

namespace detail {

template <typename M>
struct MemberOf;
template <typename R, typename T>
struct MemberOf<T R::*> {
  using record = R;
  using type = T;
};

template <typename T>
bool is_empty_value(const T& value) {
  if constexpr (requires { value.has_value(); }) {
    return !value.has_value();
  } else if constexpr (std::is_arithmetic_v<T>) {
    return value == T{};
  } else if constexpr (requires { value.empty(); }) {
    return value.empty();
  } else {
    return false;
  }
}

template <auto member, typename C>
struct FieldAccess {
  using R = typename MemberOf<decltype(member)>::record;
  static ReadStatus read(R& record, const Value& value, Source source) {
    auto result = C::read(value, source);
    if (!result) return std::unexpected(std::move(result.error()));
    record.*member = std::move(*result);
    return {};
  }
  static void write(const R& record, JsonWriter& out) { C::write(record.*member, out); }
  static bool is_empty(const R& record) { return is_empty_value(record.*member); }
};

template <typename R>
std::string record_text(const Record<R>& record) {
  return std::string(record.kind) + std::string(record.name);
}

template <typename R>
std::size_t field_index(const Record<R>& record, std::string_view key) {
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    if (record.fields[i].key == key) return i;
  }
  return record.fields.size();
}

}  // namespace detail

// One key of a record: field<&Edit::from, Usize>("from").
template <auto member, typename C>
constexpr Field<typename detail::MemberOf<decltype(member)>::record> field(std::string_view key,
                                                                          Presence presence = Presence::required,
                                                                          Omit omit = Omit::never) {
  using Access = detail::FieldAccess<member, C>;
  static_assert(std::is_same_v<typename detail::MemberOf<decltype(member)>::type, typename C::type>,
                "the codec reads another type than the member holds");
  Field<typename Access::R> result{key, presence, omit, is_optional_codec<C>};
  if constexpr (ReadableCodec<C>) result.read = &Access::read;
  if constexpr (WritableCodec<C>) result.write = &Access::write;
  result.is_empty = &Access::is_empty;
  return result;
}

// Reads the members of `object` into `out`: in the order held (text order, or
// ascending byte order for a parsed value); unknown keys skipped unexamined or
// kept (Record::unknown_keys); a known key met again fails in text; the first
// failure ends the read; then the absent keys in key order, the first
// required one failing.
template <typename R>
ReadStatus read_object_fields(const Record<R>& record, R& out, const Value& object, Source source) {
  assert(object.is(Kind::object) && record.fields.size() <= 64);
  std::uint64_t seen = 0;
  for (const Member& member : object.members()) {
    const std::size_t index = detail::field_index(record, member.key);
    if (index == record.fields.size()) {
      if (record.unknown_keys != nullptr) {
        (out.*record.unknown_keys).insert_or_assign(std::string(member.key), canonical(member.value));
      }
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << index;
    if ((seen & bit) != 0 && source == Source::text) {
      return std::unexpected(duplicate_field(member.key, member.position()));
    }
    seen |= bit;
    const Field<R>& field = record.fields[index];
    assert(field.read != nullptr);
    if (auto status = field.read(out, member.value, source); !status) return status;
  }
  for (std::size_t index = 0; index < record.fields.size(); ++index) {
    const Field<R>& field = record.fields[index];
    if ((seen & (std::uint64_t{1} << index)) != 0) continue;
    if (field.presence == Presence::defaulted || field.absent_is_none) continue;
    return std::unexpected(missing_field(field.key, object.end_position()));
  }
  return {};
}

// Reads `elements` (of `array`, whose end a failure names) as the record's
// values in key order, each when reached. A key past the end keeps its
// default or fails "too few"; elements left over fail "too many".
template <typename R>
ReadStatus read_array_fields(const Record<R>& record, R& out, const Items& elements, const Value& array,
                             Source source) {
  const auto& fields = record.fields;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (index < elements.size()) {
      assert(fields[index].read != nullptr);
      if (auto status = fields[index].read(out, elements[index], source); !status) return status;
    } else if (fields[index].presence != Presence::defaulted) {
      return std::unexpected(too_few_elements(index, detail::record_text(record), fields.size(), array.end_position()));
    }
  }
  if (elements.size() > fields.size()) {
    return std::unexpected(
        too_many_elements(elements.size(), fields.size(), source, elements[fields.size()].position()));
  }
  return {};
}

template <typename R>
ReadResult<R> read_record(const Record<R>& record, const Value& value, Source source) {
  R out{};
  ReadStatus status;
  if (value.is(Kind::object)) {
    status = read_object_fields(record, out, value, source);
  } else if (value.is(Kind::array) && record.forms == Forms::object_and_array) {
    status = read_array_fields(record, out, value.items(), value, source);
  } else {
    return std::unexpected(invalid_type(value, detail::record_text(record)));
  }
  if (!status) return std::unexpected(std::move(status.error()));
  return out;
}

// The members of the record's object, inside an object the caller opened (a
// record written flat into a larger answer): the keys in key order, leaving
// out Omit::when_empty keys whose value is empty, then any kept unknown keys.
template <typename R>
void write_record_members(const Record<R>& record, const R& value, JsonWriter& out) {
  for (const Field<R>& field : record.fields) {
    if (field.omit == Omit::when_empty && field.is_empty(value)) continue;
    assert(field.write != nullptr);
    out.key(field.key);
    field.write(value, out);
  }
  if (record.unknown_keys == nullptr) return;
  for (const auto& [key, kept] : value.*record.unknown_keys) {
    out.key(key);
    out.value(kept);
  }
}

template <typename R>
void write_record(const Record<R>& record, const R& value, JsonWriter& out) {
  out.begin_object();
  write_record_members(record, value, out);
  out.end_object();
}

// The codec of a described record. Its description is the function
// `description(std::type_identity<R>)` declared beside R, in R's namespace,
// where argument-dependent lookup finds it.
template <typename R>
struct RecordOf {
  using type = R;
  static ReadResult<R> read(const Value& value, Source source) {
    return read_record(description(std::type_identity<R>{}), value, source);
  }
  static void write(const R& value, JsonWriter& out) { write_record(description(std::type_identity<R>{}), value, out); }
};

// Reads a value as C; the failure's message as the caller answers it.
template <ReadableCodec C>
[[nodiscard]] std::expected<typename C::type, std::string> read_value(const Value& value, Source source) {
  auto result = C::read(value, source);
  if (!result) return std::unexpected(message_of(std::move(result.error()), source));
  return std::move(*result);
}

// Reads the whole of `text` as C; messages carry " at line L column C". As
// for parse_json, a std::string the caller gives up is kept, not copied.
template <ReadableCodec C, typename Text>
[[nodiscard]] std::expected<typename C::type, std::string> read_text(Text&& text) {
  auto parsed = parse_json(std::forward<Text>(text));
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return read_value<C>(*parsed, Source::text);
}

template <WritableCodec C>
[[nodiscard]] std::expected<std::string, std::string> write_text(const typename C::type& value, Style style) {
  JsonWriter out(style);
  C::write(value, out);
  return std::move(out).finish();
}

// The text of a record whose strings can only be UTF-8 (read from JSON,
// digests, the program's own texts), so writing it cannot fail; `depth` as
// for JsonWriter.
template <typename R>
[[nodiscard]] std::string write_valid_record(const R& value, Style style, int depth = 0) {
  JsonWriter out(style, depth);
  write_record(description(std::type_identity<R>{}), value, out);
  auto text = std::move(out).finish();
  assert(text.has_value());
  return std::move(text).value();
}

}  // namespace penwick::json
