// A document's text as the outline and the search see it: line ends made one
// kind, and the non-blank lines with their editor positions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace penwick::text {

// Leading U+FEFF removed, "\r\n" and lone "\r" turned into "\n".
[[nodiscard]] std::string normalize_newlines(std::string_view text);

// One line of a chapter outline: its first character's position in UTF-16
// units and its trimmed, shortened text.
struct LineRecord {
  std::size_t from = 0;
  std::string title;
  friend bool operator==(const LineRecord&, const LineRecord&) = default;
};

// The non-blank lines of normalised `text` that start in [from, to).
[[nodiscard]] std::vector<LineRecord> line_records(std::string_view text, std::size_t from, std::size_t to);

}  // namespace penwick::text
