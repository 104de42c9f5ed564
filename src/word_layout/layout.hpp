// The Word page layout of a document's normalised text for the paged
// preview: paragraphs broken into lines at grapheme-cluster boundaries with
// fixed widths per cluster (no font is measured), lines stacked into pages of
// the page style, and the emphasis and size bands of each line kept as runs.
//
// Positions: a source position counts UTF-16 units of the normalised text (as
// the editor and the style bands do); a visible position counts UTF-16 units
// of one paragraph's visible text (markup removed); line texts are byte
// ranges of the layout's one visible text. Lengths are CSS pixels.
#pragma once

#include <atomic>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.hpp"
#include "model/typesetting.hpp"
#include "word_layout/page_metrics.hpp"

namespace penwick::word_layout {

// The layout was stopped by its cancellation flag; nothing of it is kept.
inline constexpr std::string_view preview_cancelled = "PREVIEW_CANCELLED";
// Line ends that do not fit the paragraph's text: an internal inconsistency.
inline constexpr std::string_view line_break_mismatch = "WORD_LINE_BREAK";

// The style of one stretch of a line; the runs of a line cover its text.
struct Run {
  std::size_t start = 0;  // visible positions from the line's start
  std::size_t end = 0;
  std::size_t source = 0;  // of the run's first character
  bool bold = false;
  bool italic = false;
  std::optional<double> size;  // from a size band
  bool operator==(const Run&) const = default;
};

// What a line shares with its paragraph (margin, indent, alignment) and its
// own height.
struct RowLayout {
  double height = 0;
  double margin = 0;  // the paragraph's left edge from the page's
  double indent = 0;  // applies to the paragraph's first line only
  std::optional<model::Align> align;  // none without an alignment band
  bool operator==(const RowLayout&) const = default;
};

struct LayoutLine {
  RowLayout row;
  std::size_t text_begin = 0;  // byte range in PreparedLayout::text
  std::size_t text_end = 0;
  std::size_t runs_begin = 0;  // index range in PreparedLayout::runs; empty when unformatted
  std::size_t runs_end = 0;
  std::size_t from = 0;  // source position of the first character
  double top = 0;        // from the page's top edge
  int level = 0;         // 0 body and literal, 1-6 headings, 7 the title line
  bool first = false;
  bool last = false;
  bool rule = false;  // a thematic break, drawn as a horizontal rule
};

struct PreparedLayout {
  std::string text;  // every paragraph's visible text, without separators
  std::vector<LayoutLine> lines;
  std::vector<Run> runs;
  std::vector<std::size_t> page_lines;  // per page, the index of its first line
  std::vector<std::size_t> starts;      // per page, its source position
  std::vector<double> flow;  // per page its flow position, then the total height
  PageMetrics metrics;

  [[nodiscard]] std::size_t page_count() const { return page_lines.size(); }
};

// Lays out `text` (normalised) on pages of `style`. `styles` must be usable
// for the text (see typography::usable_styles); empty for none. With
// `title_line` the first paragraph is the title line. `cancelled` is read
// before every paragraph: once raised, the answer is `preview_cancelled`.
[[nodiscard]] std::expected<PreparedLayout, std::string> layout_lines(std::string_view text,
                                                                      const model::WordStyle& style,
                                                                      const model::Styles& styles, bool title_line,
                                                                      const std::atomic<bool>& cancelled);

// A bold, italic or sized piece of a paragraph's visible text, which
// `break_lines` consults for font sizes.
struct StyledSpan {
  std::size_t start = 0;  // visible positions
  std::size_t length = 0;
  bool bold = false;
  bool italic = false;
  double size = 0;  // 0 when no size band applies
};

// The ends of the lines of one paragraph's visible text (UTF-16 units), the
// last being its length ([0] for the empty text). Breaks fall before the
// first grapheme cluster that would overflow `width`; a paragraph's first
// cluster never breaks and a cluster wider than the line stands alone.
[[nodiscard]] std::vector<std::size_t> break_lines(double level_size, std::string_view visible,
                                                   std::span<const StyledSpan> spans, double width, double indent);

// One line of a page as the preview receives it, viewing the layout.
struct PageLine {
  RowLayout row;
  std::string_view text;
  std::size_t from = 0;
  double top = 0;
  int level = 0;
  bool first = false;
  bool last = false;
  bool rule = false;
  std::span<const Run> runs;
};

// The lines of page `page` (below the page count).
[[nodiscard]] std::vector<PageLine> page_lines(const PreparedLayout& layout, std::size_t page);

// The page as a JSON array of line objects: "layout" {"height", "margin",
// "indent", "align"}, "text", "from", "top", "level", "first", "last",
// "rule", "runs" [{"start", "end", "source", "bold", "italic", "size"?}].
void write_page(const PreparedLayout& layout, std::size_t page, json::JsonWriter& out);

}  // namespace penwick::word_layout
