/*
 * Reads the first value of each style kind over a paragraph's range into a `ParagraphBands`, then
 * turns those optional bands, the paragraph's level and the page metrics into line height,
 * first-line indent and space after. A band that is present always wins, and the page or style
 * default applies only when it is absent.
 */
#include "word_layout/paragraph_style.hpp"

#include "typography/styles.hpp"

namespace penwick::word_layout {
namespace {

std::optional<double> first_value(const model::Styles& styles, model::StyleKind kind, std::size_t from,
                                  std::size_t to) {
  // Only the first band over the range counts, so later bands inside the same paragraph are
  // ignored.
  const auto bands = typography::bands_in(styles, kind, from, to);
  if (bands.empty()) return std::nullopt;
  return bands.front().value;
}

}  // namespace

ParagraphBands paragraph_bands(const model::Styles& styles, std::size_t from, std::size_t to) {
  // With no styles at all, every field stays empty and the six scans are skipped.
  if (styles.empty()) return {};
  using model::StyleKind;
  return {first_value(styles, StyleKind::size, from, to),  first_value(styles, StyleKind::leading, from, to),
          first_value(styles, StyleKind::gap, from, to),   first_value(styles, StyleKind::width, from, to),
          first_value(styles, StyleKind::indent, from, to), first_value(styles, StyleKind::align, from, to)};
}

// An 800-pixel page gives a 736-pixel column.
double widest_column(const PageMetrics& metrics) { return metrics.width - 64.0; }

double line_factor(const ParagraphBands& bands, int level, const model::WordStyle& style) {
  // The leading band wins at every level, the title line included; for example a band of 1.6 on
  // the title line gives 1.6, not `title_leading`.
  return bands.leading.value_or(level == title_level ? title_leading : style.leading);
}

double first_line_indent(const ParagraphBands& bands, int level, const PageMetrics& metrics) {
  // The band is in ems of the level's size, so a band of 2 at a 16-pixel size gives 32 pixels;
  // `level` must index `metrics.sizes`.
  if (bands.indent) return *bands.indent * metrics.sizes[level];
  return level == 0 ? metrics.indent : 0.0;
}

double gap_after(const ParagraphBands& bands, int level, const PageMetrics& metrics) {
  if (bands.gap) return *bands.gap;
  // Only the title line adds its extra, which scales with its own size: `metrics.gap` plus
  // `sizes[title_level]` times `title_gap_per_size`.
  return level == title_level ? metrics.gap + metrics.sizes[title_level] * title_gap_per_size : metrics.gap;
}

}  // namespace penwick::word_layout
