#include "json/value.hpp"

#include <algorithm>
#include <cassert>

#include "json/writer.hpp"

namespace penwick::json {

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

void make_canonical(Value& value) {
  if (value.is(Kind::array)) {
    for (Value& item : value.items()) make_canonical(item);
    return;
  }
  if (!value.is(Kind::object)) return;
  Object& members = value.members();
  // Stable, so of equal keys the last one met stays last and is kept.
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.key < b.key; });
  Object kept;
  kept.reserve(members.size());
  for (Member& member : members) {
    if (!kept.empty() && kept.back().key == member.key) {
      kept.back() = std::move(member);
    } else {
      kept.push_back(std::move(member));
    }
  }
  for (Member& member : kept) make_canonical(member.value);
  members = std::move(kept);
}

}  // namespace

Value canonical(Value value) {
  make_canonical(value);
  return value;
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
