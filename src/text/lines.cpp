/*
 * Prepares text for the outline. `normalize_newlines` strips leading byte-order marks and folds CR
 * and CRLF into LF. `line_records` walks normalised text line by line, counts UTF-16 positions
 * from its start, and keeps the trimmed, shortened non-blank lines that start inside the range.
 */
#include "text/lines.hpp"

#include "text/utf8.hpp"

namespace penwick::text {
namespace {

constexpr std::size_t title_characters = 42;

std::string shortened_title(std::string_view trimmed) {
  std::string title(first_code_points(trimmed, title_characters));
  // Compared in bytes: the title is shorter than the trimmed line only when characters were cut,
  // so the ellipsis marks only real cuts.
  if (title.size() < trimmed.size()) title += "…";
  return title;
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
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return normalized;
}

std::vector<LineRecord> line_records(std::string_view text, std::size_t from, std::size_t to) {
  std::vector<LineRecord> records;
  std::size_t position = 0;
  std::size_t line_start = 0;
  // Lines before `from` still advance `position`; for "a\n\nb" with `from` 0 the records are {0,
  // "a"} and {3, "b"}, and the blank line at 2 is skipped.
  while (line_start < text.size() && position < to) {
    const std::size_t newline = text.find('\n', line_start);
    const std::size_t line_end = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::string_view line = text.substr(line_start, line_end - line_start);
    if (position >= from) {
      if (auto trimmed = trim_white_space(line); !trimmed.empty()) {
        records.push_back({position, shortened_title(trimmed)});
      }
    }
    position += utf16_units(line);
    line_start = line_end;
  }
  return records;
}

}  // namespace penwick::text
