/*
 * Turns document text into outline entries. `normalize_newlines` strips leading byte order marks
 * and folds "\r\n" and lone "\r" into "\n". `line_records` then walks the lines, trims each one
 * and keeps a shortened title together with the line's start offset. Offsets are counted in UTF-16
 * units and are only correct for valid UTF-8.
 */
#include "files/files.hpp"
#include "platform/utf8.hpp"

namespace penwick::files {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::size_t title_characters = 42;

std::string_view trim_white_space(std::string_view line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end) {
    std::size_t next = begin;
    if (!platform::is_white_space(platform::next_code_point(line, next))) break;
    begin = next;
  }
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    if (!platform::is_white_space(platform::next_code_point(line, probe))) break;
    end = start;
  }
  return line.substr(begin, end - begin);
}

std::string shortened_title(std::string_view trimmed) {
  std::size_t offset = 0;
  std::size_t characters = 0;
  while (offset < trimmed.size() && characters < title_characters) {
    // Advances by a whole sequence per character, going by the lead byte, so at most 42 code
    // points are kept; an ellipsis marks any cut.
    offset += platform::utf8_sequence_length(static_cast<unsigned char>(trimmed[offset]));
    ++characters;
  }
  std::string title(trimmed.substr(0, offset));
  if (offset < trimmed.size()) title += "…";
  return title;
}

std::size_t utf16_length_of(std::string_view valid_utf8) {
  std::size_t units = 0;
  for (unsigned char byte : valid_utf8) {
    if ((byte & 0xC0) == 0x80) continue;
    // Continuation bytes add nothing, and a lead byte of 0xF0 or above stands for a surrogate
    // pair: "é" counts as 1 unit, a four-byte emoji as 2.
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace

std::string normalize_newlines(std::string_view text) {
  while (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  std::string normalized;
  normalized.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      normalized += text[i];
      continue;
    }
    normalized += '\n';
    // Example: "a\r\nb\rc" becomes "a\nb\nc".
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return normalized;
}

std::vector<LineRecord> line_records(std::string_view text, std::size_t from, std::size_t to) {
  std::vector<LineRecord> records;
  std::size_t position = 0;
  std::size_t line_start = 0;
  // A line is recorded when its start lies in [from, to); each line keeps its "\n", so the next
  // line starts one past it.
  while (line_start < text.size() && position < to) {
    const std::size_t newline = text.find('\n', line_start);
    const std::size_t line_end = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::string_view line = text.substr(line_start, line_end - line_start);
    if (position >= from) {
      if (auto trimmed = trim_white_space(line); !trimmed.empty()) {
        records.push_back({position, shortened_title(trimmed)});
      }
    }
    position += utf16_length_of(line);
    line_start = line_end;
  }
  return records;
}

}  // namespace penwick::files
