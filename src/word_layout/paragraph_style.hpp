// What the style bands over one paragraph set, and the spacing the preview
// and the Word document both derive from them and the page: the line factor,
// the first-line indent and the space after the paragraph.
#pragma once

#include <cstddef>
#include <optional>

#include "model/typesetting.hpp"
#include "word_layout/page_metrics.hpp"

namespace penwick::word_layout {

// Per kind, the value of the first band over the paragraph's range, if any.
struct ParagraphBands {
  std::optional<double> size;
  std::optional<double> leading;
  std::optional<double> gap;
  std::optional<double> width;
  std::optional<double> indent;
  std::optional<double> align;

  [[nodiscard]] bool any() const { return size || leading || gap || width || indent || align; }
};

// The bands over [from, to) (a paragraph with the position of its "\n").
[[nodiscard]] ParagraphBands paragraph_bands(const model::Styles& styles, std::size_t from, std::size_t to);

// The widest text column a width band may set: the page less 32 pixels a side.
[[nodiscard]] double widest_column(const PageMetrics& metrics);

// Line height per font size: the leading band, else 1.35 for the title line
// and the style's own leading, unclamped, for every other level.
[[nodiscard]] double line_factor(const ParagraphBands& bands, int level, const model::WordStyle& style);

// In pixels: the indent band in ems of the level's size, else the page's
// indent for body text and none for headings and the title line.
[[nodiscard]] double first_line_indent(const ParagraphBands& bands, int level, const PageMetrics& metrics);

// In pixels: the gap band, else the page's gap, with the title line's extra.
[[nodiscard]] double gap_after(const ParagraphBands& bands, int level, const PageMetrics& metrics);

}  // namespace penwick::word_layout
