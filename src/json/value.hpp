// The JSON value tree. A tree parsed from text keeps every object member in
// the order of the text, repeated keys included, with the place of each value
// and member, so record readers can name the line and column of a fault. A
// tree in canonical form holds each key once, in ascending byte order, as a
// command's parsed arguments present their members.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace penwick::json {

// 1-based line and byte column in the parsed text; 0 for values built in code.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  bool operator==(const Position&) const = default;
};

class Value;
struct Member;

using Array = std::vector<Value>;
using Object = std::vector<Member>;

// In the order of the variant below. An integer written without fraction or
// exponent is unsigned when it fits 0..2^64-1, negative when it fits
// -2^63..-1, and a floating-point number otherwise ("-0" included).
enum class Kind { null, boolean, unsigned_integer, negative_integer, floating, string, array, object };

class Value {
 public:
  using Data = std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object>;

  Value() = default;
  explicit Value(Data data, Position position = {}) : data_(std::move(data)), position_(position) {}

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(data_.index()); }
  [[nodiscard]] bool is(Kind kind) const { return this->kind() == kind; }
  [[nodiscard]] bool is_number() const {
    return is(Kind::unsigned_integer) || is(Kind::negative_integer) || is(Kind::floating);
  }

  // Each accessor asserts the kind.
  [[nodiscard]] bool boolean() const { return std::get<bool>(data_); }
  [[nodiscard]] std::uint64_t unsigned_integer() const { return std::get<std::uint64_t>(data_); }
  [[nodiscard]] std::int64_t negative_integer() const { return std::get<std::int64_t>(data_); }
  [[nodiscard]] double floating() const { return std::get<double>(data_); }
  [[nodiscard]] const std::string& string() const { return std::get<std::string>(data_); }
  [[nodiscard]] const Array& items() const { return std::get<Array>(data_); }
  [[nodiscard]] Array& items() { return std::get<Array>(data_); }
  [[nodiscard]] const Object& members() const { return std::get<Object>(data_); }
  [[nodiscard]] Object& members() { return std::get<Object>(data_); }
  // Any of the three number kinds as a 64-bit floating-point value.
  [[nodiscard]] double number() const;

  [[nodiscard]] const Data& data() const { return data_; }

  // Where the value begins in its text.
  [[nodiscard]] Position position() const { return position_; }
  // For an array or object: where its closing bracket stands.
  [[nodiscard]] Position end_position() const { return end_; }
  void set_end_position(Position end) { end_ = end; }

 private:
  Data data_;
  Position position_;
  Position end_;
};

struct Member {
  std::string key;
  Value value;
  Position position;  // of the key's opening quotation mark
};

// The member of `object` under `key`; null when there is none or `object` is
// not an object. Of repeated members (a tree parsed from text) the last.
[[nodiscard]] const Value* find_member(const Value& object, std::string_view key);

// The tree with every object's members in ascending byte order of their keys,
// each key once holding the value it had last, as command arguments are read.
[[nodiscard]] Value canonical(Value value);

// How messages name a found value: null, boolean `true`, integer `5`,
// floating point `1.0`, string "x", sequence, map.
[[nodiscard]] std::string describe(const Value& value);

}  // namespace penwick::json
