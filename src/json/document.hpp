// How a parsed text is held, inside the json module: the text itself and one
// tape of 8-byte cells, a cell per value and per key, so a tree costs a small
// multiple of its text. The children of an array or object stand in one block
// of cells (an object's as key, value, key, value...), so each is found in
// constant time. Numbers and strings without escapes are read again from the
// text when asked; positions are worked out from byte offsets only when asked.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace penwick::json {

enum class Tag : std::uint32_t {
  null,
  false_literal,
  true_literal,
  unsigned_integer,
  negative_integer,
  floating,
  string,          // no escape: the text between its quotation marks
  escaped_string,  // decoded into ParsedText::decoded_
  empty_array,
  empty_object,
  array,
  object,
};

// A value's cell: `head` is its tag, `where` the byte offset of its text for
// a scalar, a string without escapes or an empty container, the index of its
// block for any other container, and its index in ParsedText::escaped_ for a
// string with escapes. A block's first cell: `head` is the count of children
// (of members for an object), `where` the offset of the opening bracket.
struct Cell {
  std::uint32_t head = 0;
  std::uint32_t where = 0;
};
static_assert(sizeof(Cell) == 8);

// A decoded string with escapes: where its opening quotation mark stands, and
// where it ends in ParsedText::decoded_ (it begins where the one before ends).
struct Escaped {
  std::uint32_t offset = 0;
  std::uint32_t end = 0;
};

// What the cells point into; documents rebuilt from one (canonical) share it.
class ParsedText {
 public:
  explicit ParsedText(std::string text);

  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] Position position_of(std::size_t offset) const;
  [[nodiscard]] std::string_view escaped_string(std::uint32_t index) const;
  [[nodiscard]] std::uint32_t escaped_offset(std::uint32_t index) const { return escaped_[index].offset; }

  // Sized once, before the strings are added in text order.
  void reserve_escaped(std::size_t strings, std::size_t bytes);
  [[nodiscard]] std::uint32_t add_escaped(std::uint32_t offset, std::string_view decoded);

 private:
  // At the start of each stretch of `line_stretch` bytes: how many lines end
  // before it and where the line it is in begins, so a position costs one
  // stretch of counting.
  struct LineMark {
    std::uint32_t lines_before = 0;
    std::uint32_t line_start = 0;
  };
  static constexpr std::size_t line_stretch = 4096;

  std::string text_;
  std::string decoded_;
  std::vector<Escaped> escaped_;
  std::vector<LineMark> line_marks_;
};

// A tree: its tape (the root in cell 0) and the text its cells point into.
// Never changed once built; the values that show it hold it.
struct Document {
  mutable std::atomic<std::size_t> holders{0};
  std::shared_ptr<const ParsedText> source;
  std::vector<Cell> tape;

  [[nodiscard]] Value value_at(std::uint32_t index) const { return Value(this, index); }
};

}  // namespace penwick::json
