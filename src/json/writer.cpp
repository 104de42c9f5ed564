/*
 * Turns values into JSON text. format_number and append_quoted produce numbers and quoted strings,
 * and JsonWriter appends tokens to one buffer as the caller opens containers, writes keys and
 * values, and closes them. Each value method first calls before_item, which uses a stack of
 * per-container flags to decide on a comma and, in pretty style, an indented new line; a key sets
 * after_key_ so its value takes neither. Failures are recorded, not thrown, and finish returns the
 * text or the first failure.
 */
#include "json/writer.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "text/utf8.hpp"

namespace penwick::json {

namespace {

// Plain notation inside [1e-5, 1e16), where it stays short and a whole value
// reads as one; exponent notation outside.
constexpr int lowest_plain_exponent = -5;
constexpr int first_exponent_form = 16;

}  // namespace

std::string format_number(double value) {
  assert(std::isfinite(value));
  // The shortest round-trip digits, as d.ddde±XX.
  char buffer[64];
  // Scientific form with no precision gives the shortest digits that round-trip, so 19.0 comes out
  // as "1.9e+01"; the exponent always carries a sign.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, result.ptr);
  const std::size_t e = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e);
  const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

  std::string text;
  if (mantissa.front() == '-') {
    text += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }

  // 1.5e-7 has exponent -7, below -5, so it comes out as "1.5e-7"; 1e16 has one digit and so no
  // point: "1e16".
  if (exponent < lowest_plain_exponent || exponent >= first_exponent_form) {
    text += digits.front();
    if (digits.size() > 1) {
      text += '.';
      text.append(digits, 1);
    }
    text += 'e';
    text += std::to_string(exponent);
    return text;
  }
  // 0.00123 arrives as "1.23e-03": "0.", then two zeros (-exponent - 1), then "123".
  if (exponent < 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
    return text;
  }
  // Digits before the point. 19.0: digits "19", exponent 1, two whole digits, so nothing is padded
  // and ".0" is added; 123.45: "12345" splits after three digits as "123.45".
  const auto whole_digits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole_digits) {
    text += digits;
    text.append(whole_digits - digits.size(), '0');
    text += ".0";
  } else {
    text.append(digits, 0, whole_digits);
    text += '.';
    text.append(digits, whole_digits);
  }
  return text;
}

void append_quoted(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Only bytes below 0x20, the quotation mark and the backslash end a run; everything else,
    // multi-byte UTF-8 included, is later copied in one append.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run_start, i - run_start);
    run_start = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
  }
  out.append(text, run_start);
  out += '"';
}

JsonWriter::JsonWriter(Style style, int depth) : style_(style), base_depth_(static_cast<std::size_t>(depth)) {
  assert(depth >= 0);
}

void JsonWriter::new_line(std::size_t depth) {
  out_ += '\n';
  out_.append(2 * depth, ' ');
}

// Separates an element or a member from what came before it in its container.
void JsonWriter::before_item() {
  // The value after a key shares the key's comma and line; clearing the flag lets the next item
  // separate itself.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (open_has_items_.empty()) return;
  if (open_has_items_.back()) out_ += ',';
  open_has_items_.back() = true;
  // Items sit one level deeper than their bracket: a member of a top-level object at base depth 0
  // is indented by two spaces.
  if (style_ == Style::pretty) new_line(base_depth_ + open_has_items_.size());
}

void JsonWriter::open(char bracket) {
  before_item();
  out_ += bracket;
  open_has_items_.push_back(false);
}

void JsonWriter::close(char bracket) {
  assert(!open_has_items_.empty() && !after_key_);
  const bool had_items = open_has_items_.back();
  open_has_items_.pop_back();
  // Only a container with items puts its closing bracket on a new line at the opener's depth; an
  // empty one stays {} or [].
  if (style_ == Style::pretty && had_items) new_line(base_depth_ + open_has_items_.size());
  out_ += bracket;
}

void JsonWriter::null() {
  before_item();
  out_ += "null";
}

void JsonWriter::boolean(bool value) {
  before_item();
  out_ += value ? "true" : "false";
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
  before_item();
  out_ += std::to_string(value);
}

void JsonWriter::negative_integer(std::int64_t value) {
  before_item();
  out_ += std::to_string(value);
}

void JsonWriter::number(double value) {
  before_item();
  out_ += std::isfinite(value) ? format_number(value) : "null";
}

void JsonWriter::string(std::string_view text) {
  before_item();
  if (text::validate_utf8(text)) fail(std::string(invalid_text_error));
  append_quoted(out_, text);
}

void JsonWriter::value(const Value& value) {
  // Walks the tree depth first through the public calls, so separators and indentation follow the
  // same rules as hand-written output.
  switch (value.kind()) {
    case Kind::null: null(); return;
    case Kind::boolean: boolean(value.boolean()); return;
    case Kind::unsigned_integer: unsigned_integer(value.unsigned_integer()); return;
    case Kind::negative_integer: negative_integer(value.negative_integer()); return;
    case Kind::floating: number(value.floating()); return;
    case Kind::string: string(value.string()); return;
    case Kind::array:
      begin_array();
      for (const Value& item : value.items()) this->value(item);
      end_array();
      return;
    case Kind::object:
      begin_object();
      for (const Member& member : value.members()) {
        key(member.key);
        this->value(member.value);
      }
      end_object();
      return;
  }
}

void JsonWriter::begin_object() { open('{'); }
void JsonWriter::end_object() { close('}'); }
void JsonWriter::begin_array() { open('['); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view key) {
  assert(!open_has_items_.empty() && !after_key_);
  // Written through string, so a key gets the same check and escaping and counts as the
  // container's item.
  string(key);
  out_ += style_ == Style::pretty ? ": " : ":";
  after_key_ = true;
}

void JsonWriter::fail(std::string message) {
  if (failure_.empty()) failure_ = std::move(message);
}

std::expected<std::string, std::string> JsonWriter::finish() && {
  // A recorded failure wins; the balance check below applies only to text that is returned.
  if (!failure_.empty()) return std::unexpected(std::move(failure_));
  assert(open_has_items_.empty() && !after_key_);
  return std::move(out_);
}

std::expected<std::string, std::string> write_json(const Value& value, Style style) {
  JsonWriter out(style);
  out.value(value);
  return std::move(out).finish();
}

}  // namespace penwick::json
