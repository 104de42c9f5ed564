/*
 * Computes a page style's clamped page numbers and the rounding into Word units that the layout
 * and writer share. Lengths go through `twips` and back (`in_whole_twips`), so a pixel value is a
 * whole twip count over 15.
 */
#include "word_layout/page_metrics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace penwick::word_layout {
namespace {

constexpr double twips_per_pixel = 15.0;
constexpr double half_points_per_pixel = 1.5;
constexpr std::int32_t a4_width_twips = 11906;
constexpr double a4_height_twips = 16838.0;
constexpr double page_margin_y = 64.0;
// The widest text column that still fits an A4 page beside its side margins.
constexpr double page_edge = 64.0;
// Font size per level relative to the body size: 0 body, 1 to 6 headings, 7 the title line.
constexpr double size_factors[level_count] = {1.0, 1.4, 1.2, 1.14, 1.08, 1.04, 1.0, 1.85};

double bounded(double value, double lowest, double highest) { return std::min(std::max(value, lowest), highest); }

double in_pixels(std::int32_t twips_value) { return twips_value / twips_per_pixel; }

}  // namespace

// NaN gives 0, and values beyond the 32-bit range clamp to its ends, so the cast below never sees
// an out-of-range value.
std::int32_t whole_word_units(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

double in_whole_twips(double pixels) { return in_pixels(twips(pixels)); }

std::int32_t twips(double pixels) { return whole_word_units(pixels * twips_per_pixel); }

std::int32_t half_points(double pixels) { return whole_word_units(pixels * half_points_per_pixel); }

PageMetrics page_metrics(const model::WordStyle& style) {
  const double size = bounded(style.size, 14, 34);
  const double leading = bounded(style.leading, 1.3, 2.8);
  const double gap = bounded(style.gap, 0, 32);
  const double width = bounded(style.width, 400, 1040);
  const double indent = bounded(style.indent, 0, 3);

  PageMetrics m;
  for (int level = 0; level < level_count; ++level) {
    // Rounded, not truncated: 28.5 half-points go up to 29.
    m.sizes[level] = std::round(size * size_factors[level] * half_points_per_pixel) / half_points_per_pixel;
    m.heights[level] = in_whole_twips(m.sizes[level] * (level == title_level ? title_leading : leading));
  }
  // At least A4 wide. Width 400 gives (64 + 400) × 15 = 6960 twips, so the page stays 11906. Width
  // 1040 gives 16560 twips.
  const std::int32_t page_width = std::max(twips(page_edge + width), a4_width_twips);
  m.width = in_pixels(page_width);
  // The height keeps A4's proportion at the chosen width and is rounded to whole twips: 11906
  // twips wide gives 16838, about 1122.5 px.
  m.height = std::round(page_width * a4_height_twips / a4_width_twips) / twips_per_pixel;
  // Integer division drops an odd leftover twip, so both side margins are the same whole number of
  // twips.
  m.margin_x = in_pixels((page_width - twips(width)) / 2);
  m.margin_y = page_margin_y;
  m.gap = in_whole_twips(gap);
  m.indent = in_whole_twips(indent * m.sizes[0]);
  return m;
}

model::Align band_alignment(double value) {
  // NaN selects left. Other values are clamped and truncated, so 2.7 gives 2 (right) and -1 gives
  // 0 (left).
  const int index = std::isnan(value) ? 0 : static_cast<int>(bounded(value, 0, 255));
  switch (index) {
    case 1: return model::Align::center;
    case 2: return model::Align::right;
    case 3: return model::Align::justify;
    default: return model::Align::left;
  }
}

}  // namespace penwick::word_layout
