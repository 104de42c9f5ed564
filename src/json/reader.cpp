// The reader is a recursive descent over the bytes, made twice: the first
// pass checks the text and counts what the tape needs, the second fills the
// tape sized exactly. Sections: white space and positions, values and
// containers, strings and escapes, numbers.
#include "json/reader.hpp"

#include <cassert>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "json/document.hpp"

#include "text/utf8.hpp"

namespace penwick::json {

std::string with_position(std::string_view message, Position position) {
  return std::string(message) + " at line " + std::to_string(position.line) + " column " +
         std::to_string(position.column);
}

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The first pass: the fault of the text, or none, and the counts the
  // second pass needs.
  std::expected<void, std::string> check() {
    if (text_.starts_with(text::byte_order_mark)) {
      fail("expected value");
    } else if (parse_value(0)) {
      skip_white_space();
      if (!at_end()) fail("trailing characters");
    }
    if (!fault_.empty()) return std::unexpected(with_position(fault_, fault_position_));
    return {};
  }

  // The second pass, over checked text: fills the tape, each container's
  // children into a block of their exact size, placed after the blocks of
  // the containers opened before it.
  void build(Document& document, ParsedText& source) {
    document.tape.resize(cells_);
    source.reserve_escaped(escaped_strings_, escaped_bytes_);
    tape_ = document.tape.data();
    source_ = &source;
    at_ = 0;
    line_ = 1;
    line_start_ = 0;
    building_ = true;
    [[maybe_unused]] const bool built = parse_value(0);
    assert(built && next_block_ == cells_);
  }

 private:
  // --- White space and positions -------------------------------------------

  [[nodiscard]] bool at_end() const { return at_ >= text_.size(); }
  [[nodiscard]] char peek() const { return text_[at_]; }

  // Line ends stand only in white space (a string holding one fails), so the
  // line count is kept here alone.
  void skip_white_space() {
    while (!at_end()) {
      const char c = peek();
      if (c == '\n') {
        ++line_;
        line_start_ = at_ + 1;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++at_;
    }
  }

  // Valid for offsets on the current line, where every fault lies.
  [[nodiscard]] Position position_of(std::size_t offset) const {
    return {line_, static_cast<std::uint32_t>(offset - line_start_ + 1)};
  }

  bool fail_at(std::string_view message, std::size_t offset) {
    fault_ = message;
    fault_position_ = position_of(offset);
    return false;
  }
  bool fail(std::string_view message) { return fail_at(message, at_); }

  // --- Values and containers -----------------------------------------------

  // Each value goes into the tape's cell `slot`, in the building pass only.
  void put(std::uint32_t slot, Tag tag, std::size_t where) {
    if (building_) tape_[slot] = {static_cast<std::uint32_t>(tag), static_cast<std::uint32_t>(where)};
  }

  bool parse_value(std::uint32_t slot) {
    skip_white_space();
    if (at_end()) return fail("EOF while parsing a value");
    switch (peek()) {
      case 'n': return parse_literal("null", Tag::null, slot);
      case 't': return parse_literal("true", Tag::true_literal, slot);
      case 'f': return parse_literal("false", Tag::false_literal, slot);
      case '"': return parse_string_value(slot);
      case '[': return parse_array(slot);
      case '{': return parse_object(slot);
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parse_number(slot);
        return fail("expected value");
    }
  }

  bool parse_literal(std::string_view word, Tag tag, std::uint32_t slot) {
    const std::size_t start = at_;
    for (const char expected : word) {
      if (at_end()) return fail("EOF while parsing a value");
      if (peek() != expected) return fail("expected ident");
      ++at_;
    }
    put(slot, tag, start);
    return true;
  }

  bool enter_container() {
    if (depth_ == max_nesting) return fail("recursion limit exceeded");
    ++depth_;
    ++at_;
    skip_white_space();
    return true;
  }

  // A container with children, opened at `open`: in the counting pass, a
  // place for its count (the counting pass keeps one for each such container
  // only, in the order they open); in the building pass, its block, where
  // its first child goes into the cell after the answer.
  std::uint32_t open_block(std::size_t open, Tag tag, std::uint32_t slot) {
    if (!building_) {
      counts_.push_back(0);
      return static_cast<std::uint32_t>(counts_.size() - 1);
    }
    const std::uint32_t count = counts_[next_count_++];
    const std::uint32_t block = next_block_;
    next_block_ += 1 + count * cells_per_child(tag);
    tape_[block] = {count, static_cast<std::uint32_t>(open)};
    put(slot, tag, block);
    return block;
  }

  void close_block(std::uint32_t opened, Tag tag, std::uint32_t count) {
    if (building_) return;
    counts_[opened] = count;
    cells_ += 1 + count * cells_per_child(tag);
  }

  static std::uint32_t cells_per_child(Tag tag) { return tag == Tag::object ? 2 : 1; }

  bool parse_array(std::uint32_t slot) {
    const std::size_t open = at_;
    if (!enter_container()) return false;
    if (at_end()) return fail("EOF while parsing a list");
    if (peek() == ']') {
      put(slot, Tag::empty_array, open);
      leave_container();
      return true;
    }
    const std::uint32_t opened = open_block(open, Tag::array, slot);
    std::uint32_t count = 0;
    for (;;) {
      if (!parse_value(opened + 1 + count)) return false;
      ++count;
      skip_white_space();
      if (at_end()) return fail("EOF while parsing a list");
      if (peek() == ']') break;
      if (peek() != ',') return fail("expected `,` or `]`");
      ++at_;
      skip_white_space();
      if (!at_end() && peek() == ']') return fail("trailing comma");
    }
    close_block(opened, Tag::array, count);
    leave_container();
    return true;
  }

  bool parse_object(std::uint32_t slot) {
    const std::size_t open = at_;
    if (!enter_container()) return false;
    if (at_end()) return fail("EOF while parsing an object");
    if (peek() == '}') {
      put(slot, Tag::empty_object, open);
      leave_container();
      return true;
    }
    const std::uint32_t opened = open_block(open, Tag::object, slot);
    std::uint32_t count = 0;
    for (;;) {
      if (at_end()) return fail("EOF while parsing an object");
      if (peek() != '"') return fail("key must be a string");
      const std::uint32_t key = opened + 1 + 2 * count;
      if (!parse_string_value(key)) return false;
      skip_white_space();
      if (at_end()) return fail("EOF while parsing an object");
      if (peek() != ':') return fail("expected `:`");
      ++at_;
      if (!parse_value(key + 1)) return false;
      ++count;
      skip_white_space();
      if (at_end()) return fail("EOF while parsing an object");
      if (peek() == '}') break;
      if (peek() != ',') return fail("expected `,` or `}`");
      ++at_;
      skip_white_space();
      if (!at_end() && peek() == '}') return fail("trailing comma");
    }
    close_block(opened, Tag::object, count);
    leave_container();
    return true;
  }

  // At the closing bracket.
  void leave_container() {
    ++at_;
    --depth_;
  }

  // --- Strings and escapes -------------------------------------------------

  // A string without escapes is read again from the text when asked; one
  // with escapes is counted, then decoded into the source.
  bool parse_string_value(std::uint32_t slot) {
    const std::size_t quote = at_;
    std::string_view text;
    bool escaped = false;
    if (!parse_string(text, escaped)) return false;
    if (!escaped) {
      put(slot, Tag::string, quote);
    } else if (building_) {
      put(slot, Tag::escaped_string, source_->add_escaped(static_cast<std::uint32_t>(quote), text));
    } else {
      ++escaped_strings_;
      escaped_bytes_ += text.size();
    }
    return true;
  }

  // The string's text: a view of the parsed text itself when it holds no
  // escape, else (`escaped` set) of `unescaped_`, valid until the next string
  // is parsed.
  bool parse_string(std::string_view& out, bool& escaped) {
    ++at_;
    std::size_t run = at_;
    unsigned char seen_bits = 0;  // bit 7 set once a non-ASCII byte is in the run
    for (;;) {
      if (at_end()) return fail("EOF while parsing a string");
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"' || c == '\\') {
        if (!check_run(run, seen_bits)) return false;
        const std::string_view bytes = text_.substr(run, at_ - run);
        ++at_;
        if (c == '"' && !escaped) {
          out = bytes;
          return true;
        }
        if (!escaped) unescaped_.clear();
        escaped = true;
        unescaped_ += bytes;
        if (c == '"') {
          out = unescaped_;
          return true;
        }
        if (!parse_escape(unescaped_)) return false;
        run = at_;
        seen_bits = 0;
        continue;
      }
      if (c < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string");
      seen_bits |= c;
      ++at_;
    }
  }

  // Raw bytes between escapes; only runs with non-ASCII bytes need checking.
  bool check_run(std::size_t run, unsigned char seen_bits) {
    if ((seen_bits & 0x80) != 0) {
      if (const auto bad = text::validate_utf8(text_.substr(run, at_ - run))) {
        return fail_at("invalid unicode code point", run + bad->valid_up_to);
      }
    }
    return true;
  }

  bool parse_escape(std::string& out) {
    if (at_end()) return fail("EOF while parsing a string");
    switch (text_[at_++]) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': return parse_unicode_escape(out);
      default: return fail_at("invalid escape", at_ - 1);
    }
  }

  bool read_hex_unit(std::uint32_t& unit) {
    if (text_.size() - at_ < 4) {
      at_ = text_.size();
      return fail("EOF while parsing a string");
    }
    const auto result = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, unit, 16);
    const auto digits = static_cast<std::size_t>(result.ptr - (text_.data() + at_));
    if (digits != 4) return fail_at("invalid escape", at_ + digits);
    at_ += 4;
    return true;
  }

  bool parse_unicode_escape(std::string& out) {
    const std::size_t escape = at_ - 2;
    std::uint32_t unit = 0;
    if (!read_hex_unit(unit)) return false;
    char32_t code = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail_at("lone trailing surrogate in hex escape", escape);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (at_end()) return fail("EOF while parsing a string");
      if (text_.substr(at_, 2) != "\\u") return fail("unexpected end of hex escape");
      at_ += 2;
      std::uint32_t low = 0;
      if (!read_hex_unit(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail_at("lone leading surrogate in hex escape", escape);
      code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    text::append_utf8(out, code);
    return true;
  }

  // --- Numbers -------------------------------------------------------------

  [[nodiscard]] bool at_digit() const { return !at_end() && peek() >= '0' && peek() <= '9'; }

  // Consumes at least one digit; returns the position of the first.
  bool digits(std::size_t& first) {
    first = at_;
    if (!at_digit()) return at_end() ? fail("EOF while parsing a value") : fail("invalid number");
    while (at_digit()) ++at_;
    return true;
  }

  bool parse_number(std::uint32_t slot) {
    const std::size_t start = at_;
    const bool negative = peek() == '-';
    if (negative) ++at_;
    std::size_t integer_start = 0;
    if (!digits(integer_start)) return false;
    if (text_[integer_start] == '0' && at_ - integer_start > 1) return fail_at("invalid number", integer_start + 1);
    bool whole = true;
    std::size_t ignored = 0;
    if (!at_end() && peek() == '.') {
      whole = false;
      ++at_;
      if (!digits(ignored)) return false;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      whole = false;
      ++at_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++at_;
      if (!digits(ignored)) return false;
    }
    const std::string_view text = text_.substr(start, at_ - start);
    if (whole && fits_integer(text.substr(negative ? 1 : 0), negative)) {
      put(slot, negative ? Tag::negative_integer : Tag::unsigned_integer, start);
      return true;
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range && overflows(text)) return fail_at("number out of range", start);
    put(slot, Tag::floating, start);
    return true;
  }

  // False when the integer does not fit its kind and must be a float; "-0"
  // is one, as a negative integer is always below zero.
  static bool fits_integer(std::string_view magnitude_digits, bool negative) {
    std::uint64_t magnitude = 0;
    const auto result =
        std::from_chars(magnitude_digits.data(), magnitude_digits.data() + magnitude_digits.size(), magnitude);
    if (result.ec != std::errc{}) return false;
    constexpr auto most_negative = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    return !negative || (magnitude != 0 && magnitude <= most_negative);
  }

  // Out of range one way or the other: too large when the first significant
  // digit stands at 10^0 or higher, else too small (read as zero).
  static bool overflows(std::string_view text) {
    if (text.front() == '-') text.remove_prefix(1);
    const std::size_t exponent_mark = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponent_mark);
    long long exponent = 0;
    if (exponent_mark != std::string_view::npos) {
      std::string_view digits = text.substr(exponent_mark + 1);
      const bool minus = digits.front() == '-';
      if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
      for (const char c : digits) {
        exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);  // far beyond any double
      }
      if (minus) exponent = -exponent;
    }
    const std::size_t point = mantissa.find('.');
    const std::string_view integer_part = mantissa.substr(0, point);
    if (integer_part != "0") return static_cast<long long>(integer_part.size()) - 1 + exponent >= 0;
    const std::string_view fraction = point == std::string_view::npos ? "" : mantissa.substr(point + 1);
    const std::size_t first_significant = fraction.find_first_not_of('0');
    return -static_cast<long long>(first_significant) - 1 + exponent >= 0;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::uint32_t line_ = 1;
  std::size_t line_start_ = 0;
  std::size_t depth_ = 0;
  std::string_view fault_;
  Position fault_position_;
  std::string unescaped_;
  bool building_ = false;
  // Counted by the first pass.
  std::vector<std::uint32_t> counts_;  // of the children of each container that has any, in text order
  std::uint32_t cells_ = 1;            // the root's, the blocks' and their children's
  std::size_t escaped_strings_ = 0;
  std::size_t escaped_bytes_ = 0;
  // Where the second pass stands.
  Cell* tape_ = nullptr;
  ParsedText* source_ = nullptr;
  std::size_t next_count_ = 0;
  std::uint32_t next_block_ = 1;
};

}  // namespace

std::expected<Value, std::string> parse_json(std::string&& text) {
  // Every offset and cell index fits 32 bits: a value takes a byte at least.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(with_position("text too large", {1, 1}));
  }
  auto source = std::make_shared<ParsedText>(std::move(text));
  Parser parser(source->text());
  if (auto checked = parser.check(); !checked) return std::unexpected(std::move(checked.error()));
  auto document = std::make_unique<Document>();
  parser.build(*document, *source);
  document->source = std::move(source);
  return document.release()->value_at(0);
}

std::expected<Value, std::string> parse_json(std::string_view text) { return parse_json(std::string(text)); }

}  // namespace penwick::json
