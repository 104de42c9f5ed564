#include "json/value.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <optional>

#include "json/writer.hpp"

namespace penwick::json {

// The shared block of an array's or object's children; an empty one has
// none, and its value holds its end position itself.
struct Value::Shared {
  std::atomic<std::size_t> holders{1};
  Position end;
};

template <typename List>
struct Value::Children : Shared {
  List list;
};

namespace {
const Array no_items;
const Object no_members;
}  // namespace

// A tree's memory is this many bytes per value, beside its long strings and
// its blocks of children.
static_assert(sizeof(Value) == 24);

Value Value::null_at(Position at) { return Value(Kind::null, at); }

template <typename T>
Value Value::scalar_at(Kind kind, T Payload::*field, T value, Position at) {
  Value made(kind, at);
  made.payload_.*field = value;
  return made;
}

Value Value::boolean_at(bool value, Position at) { return scalar_at(Kind::boolean, &Payload::boolean, value, at); }

Value Value::unsigned_at(std::uint64_t value, Position at) {
  return scalar_at(Kind::unsigned_integer, &Payload::unsigned_integer, value, at);
}

Value Value::negative_at(std::int64_t value, Position at) {
  return scalar_at(Kind::negative_integer, &Payload::negative_integer, value, at);
}

Value Value::floating_at(double value, Position at) { return scalar_at(Kind::floating, &Payload::floating, value, at); }

Value Value::string_at(std::string_view text, Position at) {
  Value made(Kind::string, at);
  if (text.size() <= inline_bytes) {
    made.size_ = static_cast<std::uint32_t>(text.size());
    std::copy(text.begin(), text.end(), made.payload_.bytes);
    return made;
  }
  const std::size_t length = text.size();
  made.size_ = inline_bytes + 1;
  made.payload_.long_bytes = new char[sizeof length + length];
  std::memcpy(made.payload_.long_bytes, &length, sizeof length);
  std::memcpy(made.payload_.long_bytes + sizeof length, text.data(), length);
  return made;
}

template <typename List>
Value Value::container_at(Kind kind, List list, Position at, Position end) {
  Value made(kind, at);
  if (list.empty()) {
    made.payload_.end = end;
  } else {
    made.size_ = 1;
    auto* children = new Children<List>;
    children->end = end;
    children->list = std::move(list);
    made.payload_.children = children;
  }
  return made;
}

Value Value::array_at(Array items, Position at, Position end) {
  return container_at(Kind::array, std::move(items), at, end);
}

Value Value::object_at(Object members, Position at, Position end) {
  return container_at(Kind::object, std::move(members), at, end);
}

Value::Value(const Value& other) : kind_(other.kind_), size_(other.size_), position_(other.position_) {
  share(other);
}

Value::Value(Value&& other) noexcept
    : kind_(other.kind_), size_(other.size_), position_(other.position_), payload_(other.payload_) {
  other.kind_ = Kind::null;
  other.size_ = 0;
}

Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  release();
  kind_ = other.kind_;
  size_ = other.size_;
  position_ = other.position_;
  payload_ = other.payload_;
  other.kind_ = Kind::null;
  other.size_ = 0;
  return *this;
}

Value::~Value() { release(); }

void Value::share(const Value& other) {
  payload_ = other.payload_;
  if (other.holds_long_string()) {
    std::size_t length = 0;
    std::memcpy(&length, other.payload_.long_bytes, sizeof length);
    payload_.long_bytes = new char[sizeof length + length];
    std::memcpy(payload_.long_bytes, other.payload_.long_bytes, sizeof length + length);
  } else if (holds_children()) {
    payload_.children->holders.fetch_add(1, std::memory_order_relaxed);
  }
}

void Value::release() noexcept {
  if (holds_long_string()) {
    delete[] payload_.long_bytes;
  } else if (holds_children() &&
             payload_.children->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    if (kind_ == Kind::array) {
      delete static_cast<Children<Array>*>(payload_.children);
    } else {
      delete static_cast<Children<Object>*>(payload_.children);
    }
  }
}

bool Value::boolean() const {
  assert(is(Kind::boolean));
  return payload_.boolean;
}

std::uint64_t Value::unsigned_integer() const {
  assert(is(Kind::unsigned_integer));
  return payload_.unsigned_integer;
}

std::int64_t Value::negative_integer() const {
  assert(is(Kind::negative_integer));
  return payload_.negative_integer;
}

double Value::floating() const {
  assert(is(Kind::floating));
  return payload_.floating;
}

std::string_view Value::string() const {
  assert(is(Kind::string));
  if (!holds_long_string()) return {payload_.bytes, size_};
  std::size_t length = 0;
  std::memcpy(&length, payload_.long_bytes, sizeof length);
  return {payload_.long_bytes + sizeof length, length};
}

const Array& Value::items() const {
  assert(is(Kind::array));
  return holds_children() ? static_cast<const Children<Array>*>(payload_.children)->list : no_items;
}

const Object& Value::members() const {
  assert(is(Kind::object));
  return holds_children() ? static_cast<const Children<Object>*>(payload_.children)->list : no_members;
}

Position Value::end_position() const {
  if (!is(Kind::array) && !is(Kind::object)) return {};
  if (!holds_children()) return payload_.end;
  return payload_.children->end;
}

double Value::number() const {
  switch (kind()) {
    case Kind::unsigned_integer: return static_cast<double>(unsigned_integer());
    case Kind::negative_integer: return static_cast<double>(negative_integer());
    case Kind::floating: return floating();
    default: assert(false && "not a number"); return 0.0;
  }
}

const Value* find_member(const Value& object, std::string_view key) {
  if (!object.is(Kind::object)) return nullptr;
  const auto& members = object.members();
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

namespace {

std::optional<Value> rebuilt_canonical(const Value& value);

// The members in ascending byte order of their keys, of a key met twice the
// last one only.
Object sorted_unique(const Object& members) {
  Object kept(members);
  // Stable, so of equal keys the last one met stays last and is kept.
  std::stable_sort(kept.begin(), kept.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
  const auto last_of_each = std::unique(kept.rbegin(), kept.rend(),
                                        [](const Member& a, const Member& b) { return a.key == b.key; });
  kept.erase(kept.begin(), last_of_each.base());
  return kept;
}

// Replaces the children that are not canonical, copying `children` (which
// share their own children) only when one is not.
template <typename List, typename ValueOf>
std::optional<List> rebuilt_children(const List& children, ValueOf value_of) {
  std::optional<List> rebuilt;
  for (std::size_t i = 0; i < children.size(); ++i) {
    auto changed = rebuilt_canonical(value_of(children[i]));
    if (!changed) continue;
    if (!rebuilt) rebuilt.emplace(children);
    value_of((*rebuilt)[i]) = std::move(*changed);
  }
  return rebuilt;
}

// The canonical form of `value`; none when it is canonical already.
std::optional<Value> rebuilt_canonical(const Value& value) {
  if (value.is(Kind::array)) {
    auto items = rebuilt_children(value.items(), [](auto& item) -> auto& { return item; });
    if (!items) return std::nullopt;
    return Value::array_at(std::move(*items), value.position(), value.end_position());
  }
  if (!value.is(Kind::object)) return std::nullopt;
  const Object& members = value.members();
  const bool ordered = std::adjacent_find(members.begin(), members.end(), [](const Member& a, const Member& b) {
                         return a.key >= b.key;
                       }) == members.end();
  std::optional<Object> rebuilt;
  if (!ordered) rebuilt = sorted_unique(members);
  const Object& current = rebuilt ? *rebuilt : members;
  auto values = rebuilt_children(current, [](auto& member) -> auto& { return member.value; });
  if (values) rebuilt = std::move(values);
  if (!rebuilt) return std::nullopt;
  return Value::object_at(std::move(*rebuilt), value.position(), value.end_position());
}

}  // namespace

Value canonical(Value value) {
  auto rebuilt = rebuilt_canonical(value);
  return rebuilt ? std::move(*rebuilt) : std::move(value);
}

std::string describe(const Value& value) {
  switch (value.kind()) {
    case Kind::null: return "null";
    case Kind::boolean: return value.boolean() ? "boolean `true`" : "boolean `false`";
    case Kind::unsigned_integer: return "integer `" + std::to_string(value.unsigned_integer()) + "`";
    case Kind::negative_integer: return "integer `" + std::to_string(value.negative_integer()) + "`";
    case Kind::floating: return "floating point `" + format_number(value.floating()) + "`";
    case Kind::string: {
      std::string text = "string ";
      append_quoted(text, value.string());
      return text;
    }
    case Kind::array: return "sequence";
    case Kind::object: return "map";
  }
  return {};
}

}  // namespace penwick::json
