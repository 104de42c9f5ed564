// Writing JSON text, compact or pretty. Keys go out in the order the caller
// gives them: records in their key order, maps in ascending byte order.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace penwick::json {

// compact: no white space outside strings. pretty: every member and element
// on a line of its own, two blanks per level, "key": value, and {} or [] for
// an empty object or array.
enum class Style { compact, pretty };

// Text that is not UTF-8 cannot be written. Here such text only comes from
// file-system names, so the failure names a path.
inline constexpr std::string_view invalid_text_error = "path contains invalid UTF-8 characters";

// The shortest decimal form that reads back as the same double: plain
// notation from 1e-5 up to below 1e16, a whole value with ".0" (19.0);
// exponent notation outside (1e16, 1.5e-7). Asserts a finite value.
[[nodiscard]] std::string format_number(double value);

// Appends `text` in quotation marks: " and \ escaped with a backslash, \b \t
// \n \f \r, other controls as \u00xx in lower case; everything else, "/",
// U+007F and non-ASCII included, as its bytes.
void append_quoted(std::string& out, std::string_view text);

class JsonWriter {
 public:
  // `depth` is the nesting level of the line the written value begins on,
  // for a value placed inside text written by someone else.
  explicit JsonWriter(Style style = Style::compact, int depth = 0);

  void null();
  void boolean(bool value);
  void unsigned_integer(std::uint64_t value);
  void negative_integer(std::int64_t value);
  // A value that is not finite is written as null.
  void number(double value);
  // Fails the writer (invalid_text_error) when `text` is not UTF-8.
  void string(std::string_view text);
  void value(const Value& value);

  void begin_object();
  void key(std::string_view key);
  void end_object();
  void begin_array();
  void end_array();

  // The first failure wins; the text written so far is then dropped.
  void fail(std::string message);

  [[nodiscard]] std::expected<std::string, std::string> finish() &&;

 private:
  void before_item();
  void open(char bracket);
  void close(char bracket);
  void new_line(std::size_t depth);

  std::string out_;
  Style style_;
  std::size_t base_depth_;
  std::vector<bool> open_has_items_;  // one entry per open array or object
  bool after_key_ = false;
  std::string failure_;
};

// The whole tree as text, members in the order held.
[[nodiscard]] std::expected<std::string, std::string> write_json(const Value& value, Style style);

}  // namespace penwick::json
