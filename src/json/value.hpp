// The JSON value tree. A tree parsed from text keeps every object member in
// the order of the text, repeated keys included, with the place of each value
// and member, so record readers can name the line and column of a fault. A
// tree in canonical form holds each key once, in ascending byte order, as a
// command's parsed arguments present their members.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

// An integer written without fraction or
// exponent is unsigned when it fits 0..2^64-1, negative when it fits
// -2^63..-1, and a floating-point number otherwise ("-0" included).
enum class Kind : std::uint8_t { null, boolean, unsigned_integer, negative_integer, floating, string, array, object };

// 24 bytes whatever it holds, so a tree costs a small multiple of its text:
// a string of up to 8 bytes is held inline, a longer one in one block of its
// own; an array's or object's children stand in one block that copies of the
// value share (a tree is never changed once built), so copying a subtree
// costs nothing.
class Value {
 public:
  Value() noexcept : kind_(Kind::null) {}
  static Value null_at(Position at);
  static Value boolean_at(bool value, Position at);
  static Value unsigned_at(std::uint64_t value, Position at);
  // `value` is below zero.
  static Value negative_at(std::int64_t value, Position at);
  static Value floating_at(double value, Position at);
  static Value string_at(std::string_view text, Position at);
  // `end`: where the closing bracket stands.
  static Value array_at(Array items, Position at, Position end);
  static Value object_at(Object members, Position at, Position end);

  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] bool is(Kind kind) const { return kind_ == kind; }
  [[nodiscard]] bool is_number() const {
    return is(Kind::unsigned_integer) || is(Kind::negative_integer) || is(Kind::floating);
  }

  // Each accessor asserts the kind.
  [[nodiscard]] bool boolean() const;
  [[nodiscard]] std::uint64_t unsigned_integer() const;
  [[nodiscard]] std::int64_t negative_integer() const;
  [[nodiscard]] double floating() const;
  [[nodiscard]] std::string_view string() const;
  [[nodiscard]] const Array& items() const;
  [[nodiscard]] const Object& members() const;
  // Any of the three number kinds as a 64-bit floating-point value.
  [[nodiscard]] double number() const;

  // Where the value begins in its text.
  [[nodiscard]] Position position() const { return position_; }
  // For an array or object: where its closing bracket stands.
  [[nodiscard]] Position end_position() const;

 private:
  // What every block of children holds beside them.
  struct Shared;
  template <typename List>
  struct Children;
  static constexpr std::size_t inline_bytes = 8;

  Value(Kind kind, Position at) noexcept : kind_(kind), position_(at) {}
  template <typename List>
  static Value container_at(Kind kind, List list, Position at, Position end);
  [[nodiscard]] bool holds_long_string() const { return kind_ == Kind::string && size_ > inline_bytes; }
  [[nodiscard]] bool holds_children() const { return (kind_ == Kind::array || kind_ == Kind::object) && size_ != 0; }
  void release() noexcept;
  void share(const Value& other);

  Kind kind_;
  // A string's length in bytes, up to inline_bytes; above it, the string
  // stands in `long_bytes`, after its length. An array or object: 1 when it
  // has children, which stand in `children`; 0 when it is empty, and `end`
  // is where it closes.
  std::uint32_t size_ = 0;
  Position position_;
  union Payload {
    bool boolean;
    std::uint64_t unsigned_integer;
    std::int64_t negative_integer;
    double floating;
    char bytes[inline_bytes];
    char* long_bytes;
    Shared* children;
    Position end;
  };
  Payload payload_{};

  template <typename T>
  static Value scalar_at(Kind kind, T Payload::*field, T value, Position at);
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
