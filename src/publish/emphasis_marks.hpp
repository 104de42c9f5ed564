// Bold and italic of an imported paragraph written as Markdown "*" marks
// that read back as the same emphasis, both in the editor (CommonMark's
// flanking rules and its rule of three) and in the Word export's scanner.
//
// A Word run's formatting often starts or ends on a blank or a punctuation
// mark, where CommonMark would not open or close emphasis: blanks are put
// outside the marks, and a mark that would not read back moves inward past
// the punctuation. Runs of the same emphasis side by side become one span.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace penwick::publish {

// A stretch of a paragraph's text, in bytes, with its formatting.
struct Emphasis {
  std::size_t start = 0;
  std::size_t end = 0;
  bool bold = false;
  bool italic = false;
};

// `text` (valid UTF-8) with the emphasis of `spans` as marks. Spans are
// ascending and do not overlap. Each line of the text (cut at "\n") gets its
// own marks, since neither reader carries emphasis over a line's end.
// Emphasis that no placement of marks can show is left out: a span of blanks
// or punctuation only, and the italic of a bold-italic stretch that stands
// between an italic and a bold one with letters at both joins.
[[nodiscard]] std::string with_emphasis_marks(std::string_view text, std::span<const Emphasis> spans);

}  // namespace penwick::publish
