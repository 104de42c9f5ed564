// The JSON value tree. A tree parsed from text keeps every object member in
// the order of the text, repeated keys included, with the place of each value
// and member, so record readers can name the line and column of a fault. A
// tree in canonical form holds each key once, in ascending byte order, as a
// command's parsed arguments present their members.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace penwick::json {

// 1-based line and byte column in the parsed text; 0 for the default value.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  bool operator==(const Position&) const = default;
};

struct Document;
class Items;
class Members;

// An integer written without fraction or
// exponent is unsigned when it fits 0..2^64-1, negative when it fits
// -2^63..-1, and a floating-point number otherwise ("-0" included).
enum class Kind : std::uint8_t { null, boolean, unsigned_integer, negative_integer, floating, string, array, object };

// One value of a parsed tree: a handle on the tree's document (which holds
// the text and a cell per value) and its place there. Copies are cheap and
// share the document, which lives as long as a value shows it. The default
// value is a null built in code.
class Value {
 public:
  Value() noexcept = default;
  Value(const Value& other) noexcept;
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other) noexcept;
  Value& operator=(Value&& other) noexcept;
  ~Value();

  [[nodiscard]] Kind kind() const;
  [[nodiscard]] bool is(Kind kind) const { return this->kind() == kind; }
  [[nodiscard]] bool is_number() const {
    return is(Kind::unsigned_integer) || is(Kind::negative_integer) || is(Kind::floating);
  }

  // Each accessor asserts the kind.
  [[nodiscard]] bool boolean() const;
  [[nodiscard]] std::uint64_t unsigned_integer() const;
  [[nodiscard]] std::int64_t negative_integer() const;
  [[nodiscard]] double floating() const;
  // Valid while a value of its tree lives.
  [[nodiscard]] std::string_view string() const;
  [[nodiscard]] Items items() const;
  [[nodiscard]] Members members() const;
  // Any of the three number kinds as a 64-bit floating-point value.
  [[nodiscard]] double number() const;

  // Where the value begins in its text. Worked out when asked: for messages.
  [[nodiscard]] Position position() const;
  // For an array or object: where its closing bracket stands.
  [[nodiscard]] Position end_position() const;

 private:
  friend struct Document;
  friend class Items;
  friend class Members;
  friend Value canonical(Value value);
  Value(const Document* document, std::uint32_t index) noexcept;
  void release() noexcept;
  [[nodiscard]] std::uint32_t offset() const;

  const Document* document_ = nullptr;
  std::uint32_t index_ = 0;
};

// A member of an object: `key` is valid while a value of its tree lives.
class Member {
 public:
  std::string_view key;
  Value value;
  // Of the key's opening quotation mark.
  [[nodiscard]] Position position() const { return key_.position(); }

 private:
  friend class Members;
  Member(Value key, Value value);
  Value key_;
};

// The children of an array or object in their order, by index in constant
// time; each yields a value (or member) that shares the tree. A view keeps
// the tree alive; its iterators are valid while it lives.
template <typename Element, typename List>
class Children {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = Element;
    using difference_type = std::ptrdiff_t;
    using reference = Element;
    iterator() = default;
    iterator(const List* list, std::size_t index) : list_(list), index_(index) {}
    Element operator*() const { return (*list_)[index_]; }
    Element operator[](difference_type n) const { return (*list_)[index_ + n]; }
    iterator& operator++() { return *this += 1; }
    iterator operator++(int) { return std::exchange(*this, *this + 1); }
    iterator& operator--() { return *this -= 1; }
    iterator operator--(int) { return std::exchange(*this, *this - 1); }
    iterator& operator+=(difference_type n) {
      index_ += n;
      return *this;
    }
    iterator& operator-=(difference_type n) { return *this += -n; }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator+(difference_type n, iterator it) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.index_ <=> b.index_; }

   private:
    const List* list_ = nullptr;
    std::size_t index_ = 0;
  };

  [[nodiscard]] iterator begin() const { return {static_cast<const List*>(this), 0}; }
  [[nodiscard]] iterator end() const { return {static_cast<const List*>(this), size_}; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] Element front() const { return static_cast<const List&>(*this)[0]; }
  [[nodiscard]] Element back() const { return static_cast<const List&>(*this)[size_ - 1]; }

 protected:
  Children() = default;
  Children(Value container, std::uint32_t first, std::size_t size)
      : container_(std::move(container)), first_(first), size_(size) {}

  Value container_;  // keeps the tree alive
  std::uint32_t first_ = 0;
  std::size_t size_ = 0;
};

class Items : public Children<Value, Items> {
 public:
  Items() = default;
  [[nodiscard]] Value operator[](std::size_t index) const;
  // `count` items from `offset` on, or all that follow.
  [[nodiscard]] Items subspan(std::size_t offset, std::size_t count = std::dynamic_extent) const;

 private:
  friend class Value;
  using Children::Children;
};

class Members : public Children<Member, Members> {
 public:
  Members() = default;
  [[nodiscard]] Member operator[](std::size_t index) const;

 private:
  friend class Value;
  using Children::Children;
};

// The member of `object` under `key`; none when there is none or `object` is
// not an object. Of repeated members (a tree parsed from text) the last.
[[nodiscard]] std::optional<Value> find_member(const Value& object, std::string_view key);

// The tree with every object's members in ascending byte order of their keys,
// each key once holding the value it had last, as command arguments are read.
[[nodiscard]] Value canonical(Value value);

// How messages name a found value: null, boolean `true`, integer `5`,
// floating point `1.0`, string "x", sequence, map.
[[nodiscard]] std::string describe(const Value& value);

}  // namespace penwick::json
