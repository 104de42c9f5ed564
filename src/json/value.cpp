/*
 * Implements the Value handle over a parsed Document. A Value is a counted pointer to a Document
 * plus the index of a cell in its tape. A value cell's head holds its tag and its where holds a
 * text offset, or for an array or object the index of a block. A block's header cell holds the
 * child count and the offset of the opening bracket, followed by the child cells, with objects
 * alternating key and value cells. Accessors decode lazily from the source text, and canonical
 * copies a tree into a new Document that shares the source, with each object's keys sorted and
 * deduplicated.
 */
#include "json/value.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <memory>
#include <vector>

#include "json/document.hpp"
#include "json/writer.hpp"

namespace penwick::json {

namespace {

[[nodiscard]] Tag tag_of(Cell cell) { return static_cast<Tag>(cell.head); }

[[nodiscard]] bool holds_block(Tag tag) { return tag == Tag::array || tag == Tag::object; }

// Where the string whose text opens at `quote` closes, in text the reader
// accepted.
std::size_t closing_quote(std::string_view text, std::size_t quote) {
  // Starts at the byte after the opening quote. A backslash skips the byte after it, so an escaped
  // quote does not end the string; nothing checks bounds.
  std::size_t at = quote + 1;
  for (; text[at] != '"'; ++at) {
    if (text[at] == '\\') ++at;
  }
  return at;
}

// Where the array or object opened at `open` closes, in text the reader
// accepted.
std::size_t closing_bracket(std::string_view text, std::size_t open) {
  // The opening bracket itself raises depth to one, and strings are jumped over whole so brackets
  // inside them do not count; in [{"]":1}] the scan returns 8.
  std::size_t depth = 0;
  for (std::size_t at = open;; ++at) {
    switch (text[at]) {
      case '"': at = closing_quote(text, at); break;
      case '[':
      case '{': ++depth; break;
      case ']':
      case '}':
        if (--depth == 0) return at;
        break;
      default: break;
    }
  }
}

// An unescaped string's cell points at its opening quote, and with no escapes the next quote
// closes it, so it is sliced straight from the text. An escaped string comes decoded from the
// source.
std::string_view string_of(const Document& document, Cell cell) {
  const ParsedText& source = *document.source;
  if (tag_of(cell) == Tag::escaped_string) return source.escaped_string(cell.where);
  const std::string_view text = source.text();
  const std::size_t first = cell.where + 1;
  return text.substr(first, text.find('"', first) - first);
}

}  // namespace

// A tree's memory is its text and eight bytes per value and key, beside one
// cell per block of children and the decoded strings with escapes.
static_assert(sizeof(Value) == 16);

// Each handle with a document adds one holder; release takes one away, and the handle that drops
// the count from one to zero deletes the document.
Value::Value(const Document* document, std::uint32_t index) noexcept : document_(document), index_(index) {
  if (document_ != nullptr) document_->holders.fetch_add(1, std::memory_order_relaxed);
}

Value::Value(const Value& other) noexcept : Value(other.document_, other.index_) {}

// Moving passes the hold on without touching the count and leaves the source as a default null.
Value::Value(Value&& other) noexcept
    : document_(std::exchange(other.document_, nullptr)), index_(std::exchange(other.index_, 0)) {}

Value& Value::operator=(const Value& other) noexcept {
  // Building a temporary and moving it in counts the new document before the old one is released.
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  release();
  document_ = std::exchange(other.document_, nullptr);
  index_ = std::exchange(other.index_, 0);
  return *this;
}

Value::~Value() { release(); }

void Value::release() noexcept {
  if (document_ != nullptr && document_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete document_;
}

Kind Value::kind() const {
  if (document_ == nullptr) return Kind::null;
  // A handle with no document reads as null. Otherwise the tag decides, with both booleans, both
  // string forms, and empty and filled blocks each folded into one kind.
  switch (tag_of(document_->tape[index_])) {
    case Tag::null: return Kind::null;
    case Tag::false_literal:
    case Tag::true_literal: return Kind::boolean;
    case Tag::unsigned_integer: return Kind::unsigned_integer;
    case Tag::negative_integer: return Kind::negative_integer;
    case Tag::floating: return Kind::floating;
    case Tag::string:
    case Tag::escaped_string: return Kind::string;
    case Tag::empty_array:
    case Tag::array: return Kind::array;
    case Tag::empty_object:
    case Tag::object: return Kind::object;
  }
  return Kind::null;
}

// Where the value's text begins.
std::uint32_t Value::offset() const {
  // An escaped string's where indexes the escaped store, which gives back its text offset. A
  // block's where leads to the header cell holding the opening bracket's offset, and other cells
  // hold the offset directly.
  const Cell cell = document_->tape[index_];
  const Tag tag = tag_of(cell);
  if (tag == Tag::escaped_string) return document_->source->escaped_offset(cell.where);
  if (holds_block(tag)) return document_->tape[cell.where].where;
  return cell.where;
}

bool Value::boolean() const {
  assert(is(Kind::boolean));
  return tag_of(document_->tape[index_]) == Tag::true_literal;
}

namespace {

template <typename Number>
Number read_integer(std::string_view text, std::size_t offset) {
  // from_chars stops at the first byte not part of the number, so parsing to the end of the text
  // needs no length. The signed parse takes the leading minus sign itself.
  Number value{};
  [[maybe_unused]] const auto result = std::from_chars(text.data() + offset, text.data() + text.size(), value);
  assert(result.ec == std::errc{});
  return value;
}

}  // namespace

std::uint64_t Value::unsigned_integer() const {
  assert(is(Kind::unsigned_integer));
  return read_integer<std::uint64_t>(document_->source->text(), offset());
}

std::int64_t Value::negative_integer() const {
  assert(is(Kind::negative_integer));
  return read_integer<std::int64_t>(document_->source->text(), offset());
}

double Value::floating() const {
  assert(is(Kind::floating));
  const std::string_view text = document_->source->text();
  const char* first = text.data() + offset();
  double value = 0.0;
  const auto result = std::from_chars(first, text.data() + text.size(), value);
  // The reader refused the magnitudes too large for a double; a smaller one
  // than it holds is zero.
  if (result.ec == std::errc::result_out_of_range) return *first == '-' ? -0.0 : 0.0;
  // An underflow takes its sign from the first byte, so -1e-400 gives -0.0.
  return value;
}

std::string_view Value::string() const {
  assert(is(Kind::string));
  return string_of(*document_, document_->tape[index_]);
}

Items Value::items() const {
  assert(is(Kind::array));
  const Cell cell = document_->tape[index_];
  // An empty array has no block. Otherwise the children follow the header cell, and its head is
  // their count.
  if (tag_of(cell) == Tag::empty_array) return {};
  return Items(*this, cell.where + 1, document_->tape[cell.where].head);
}

Members Value::members() const {
  assert(is(Kind::object));
  const Cell cell = document_->tape[index_];
  if (tag_of(cell) == Tag::empty_object) return {};
  // The header counts members, each of which takes two cells, key then value.
  return Members(*this, cell.where + 1, document_->tape[cell.where].head);
}

Position Value::position() const {
  if (document_ == nullptr) return {};
  return document_->source->position_of(offset());
}

Position Value::end_position() const {
  // A scalar gives the default position. A container is rescanned from its opening bracket, which
  // costs time in proportion to its length.
  if (!is(Kind::array) && !is(Kind::object)) return {};
  const ParsedText& source = *document_->source;
  return source.position_of(closing_bracket(source.text(), offset()));
}

double Value::number() const {
  switch (kind()) {
    // Integers above 2^53 may lose precision in the conversion.
    case Kind::unsigned_integer: return static_cast<double>(unsigned_integer());
    case Kind::negative_integer: return static_cast<double>(negative_integer());
    case Kind::floating: return floating();
    default: assert(false && "not a number"); return 0.0;
  }
}

// key is set from the key value before that value moves into key_, because members are initialised
// in declaration order. key_ keeps the tree, and so the key's text, alive.
Member::Member(Value key, Value value) : key(key.string()), value(std::move(value)), key_(std::move(key)) {}

Value Items::operator[](std::size_t index) const {
  assert(index < size_);
  return container_.document_->value_at(first_ + static_cast<std::uint32_t>(index));
}

Items Items::subspan(std::size_t offset, std::size_t count) const {
  assert(offset <= size_ && (count == std::dynamic_extent || offset + count <= size_));
  return Items(container_, first_ + static_cast<std::uint32_t>(offset),
               count == std::dynamic_extent ? size_ - offset : count);
}

Member Members::operator[](std::size_t index) const {
  assert(index < size_);
  // Member i's key cell sits 2*i cells past first_, with its value in the next cell.
  const auto key = first_ + static_cast<std::uint32_t>(2 * index);
  return Member(container_.document_->value_at(key), container_.document_->value_at(key + 1));
}

std::optional<Value> find_member(const Value& object, std::string_view key) {
  if (!object.is(Kind::object)) return std::nullopt;
  const Members members = object.members();
  // Searching from the end makes the last of repeated keys win; in {"a":1,"a":2} the search finds
  // 2.
  for (std::size_t i = members.size(); i-- > 0;) {
    Member member = members[i];
    if (member.key == key) return std::move(member.value);
  }
  return std::nullopt;
}

namespace {

// The key cells of an object's block in ascending byte order of their keys,
// of a key met twice the last one only.
std::vector<std::uint32_t> sorted_unique_keys(const Document& document, std::uint32_t block) {
  const std::uint32_t count = document.tape[block].head;
  std::vector<std::pair<std::string_view, std::uint32_t>> keys;
  keys.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t cell = block + 1 + 2 * i;
    keys.emplace_back(string_of(document, document.tape[cell]), cell);
  }
  // Stable, so of equal keys the last one met stays last and is kept.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // unique over reverse iterators keeps the first of each run met backwards, which is the last in
  // text order. The survivors lie in [last_of_each.base(), end). Sorted a(5),a(1),b(3) becomes
  // a(1),a(5),b(3), and the cells kept are 5 then 3.
  const auto last_of_each =
      std::unique(keys.rbegin(), keys.rend(), [](const auto& a, const auto& b) { return a.first == b.first; });
  std::vector<std::uint32_t> kept;
  kept.reserve(static_cast<std::size_t>(keys.rend() - last_of_each));
  for (auto it = last_of_each.base(); it != keys.end(); ++it) kept.push_back(it->second);
  return kept;
}

// Whether every object under `index` holds its keys once, in ascending byte
// order.
bool is_canonical(const Document& document, std::uint32_t index) {
  const Cell cell = document.tape[index];
  // Scalars are trivially canonical. Past the array branch, a block cell can only be an object.
  if (!holds_block(tag_of(cell))) return true;
  const std::uint32_t block = cell.where;
  const std::uint32_t count = document.tape[block].head;
  if (tag_of(cell) == Tag::array) {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!is_canonical(document, block + 1 + i)) return false;
    }
    return true;
  }
  std::string_view previous;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string_view key = string_of(document, document.tape[block + 1 + 2 * i]);
    // The strict comparison rejects repeated keys as well as keys out of order.
    if (i > 0 && key <= previous) return false;
    previous = key;
    if (!is_canonical(document, block + 2 + 2 * i)) return false;
  }
  return true;
}

// The cells of the tree under `index`: an upper bound of its canonical form's.
std::size_t cells_under(const Document& document, std::uint32_t index) {
  const Cell cell = document.tape[index];
  if (!holds_block(tag_of(cell))) return 1;
  const std::uint32_t block = cell.where;
  const std::uint32_t children = document.tape[block].head * (tag_of(cell) == Tag::object ? 2 : 1);
  // Two cells cover the value's own cell and its block header. Duplicates dropped by canonical
  // only shrink the count, which makes it an upper bound.
  std::size_t cells = 2;
  for (std::uint32_t i = 1; i <= children; ++i) cells += cells_under(document, block + i);
  return cells;
}

// Copies a tree into a new document in canonical form; the cells keep
// pointing into the same source.
class CanonicalCopy {
 public:
  CanonicalCopy(const Document& from, Document& to) : from_(from), to_(to) {}

  void copy(std::uint32_t from, std::uint32_t to) {
    const Cell cell = from_.tape[from];
    if (!holds_block(tag_of(cell))) {
      to_.tape[to] = cell;
      return;
    }
    const std::uint32_t block = cell.where;
    const Cell header = from_.tape[block];
    if (tag_of(cell) == Tag::array) {
      // Header and child cells are claimed at the tape's end before recursing, so each block is
      // contiguous and nested blocks land after it.
      const std::uint32_t placed = place_block(header.head, header.where, header.head);
      to_.tape[to] = {cell.head, placed};
      for (std::uint32_t i = 0; i < header.head; ++i) copy(block + 1 + i, placed + 1 + i);
      return;
    }
    const std::vector<std::uint32_t> keys = sorted_unique_keys(from_, block);
    const auto count = static_cast<std::uint32_t>(keys.size());
    const std::uint32_t placed = place_block(count, header.where, 2 * count);
    to_.tape[to] = {cell.head, placed};
    for (std::uint32_t i = 0; i < count; ++i) {
      // The kept key cell is copied as is, still pointing into the shared source, and its value is
      // copied from the next cell.
      to_.tape[placed + 1 + 2 * i] = from_.tape[keys[i]];
      copy(keys[i] + 1, placed + 2 + 2 * i);
    }
  }

 private:
  // A block at the end of the tape, its children's cells still to fill.
  std::uint32_t place_block(std::uint32_t count, std::uint32_t open, std::uint32_t cells) {
    const auto placed = static_cast<std::uint32_t>(to_.tape.size());
    to_.tape.resize(to_.tape.size() + 1 + cells);
    // The header gets the count and the opening bracket's offset, the layout that offset(),
    // items() and members() read.
    to_.tape[placed] = {count, open};
    return placed;
  }

  const Document& from_;
  Document& to_;
};

}  // namespace

Value canonical(Value value) {
  // A default null or an already canonical tree comes back as it is, with no copy.
  if (value.document_ == nullptr || is_canonical(*value.document_, value.index_)) return value;
  auto document = std::make_unique<Document>();
  document->source = value.document_->source;
  document->tape.reserve(cells_under(*value.document_, value.index_));
  // Cell 0 is set aside for the root, because copy fills its target cell in place.
  document->tape.resize(1);
  CanonicalCopy(*value.document_, *document).copy(value.index_, 0);
  // The document leaves the unique_ptr here. From then on its handles' holder count frees it, as
  // release shows.
  return document.release()->value_at(0);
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
