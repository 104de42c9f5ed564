// The numbers of one Word page for a page style: font sizes and line heights
// per paragraph level, page size, margins, paragraph gap and first-line
// indent, in CSS pixels (96 per inch). Every length is first made a whole
// number of twips (15 per pixel) and every font size a whole number of
// half-points (1.5 per pixel), so the Word writer multiplies them back into
// exact Word units and the preview shows the page the document will have.
#pragma once

#include <cstdint>

#include "model/typesetting.hpp"

namespace penwick::word_layout {

// Level 0 is body text, 1 to 6 the heading levels, 7 the title line.
inline constexpr int title_level = 7;
inline constexpr int level_count = 8;
// The title line's line height per font size, unless a leading band says otherwise.
inline constexpr double title_leading = 1.35;
// The title line's extra space after it, per title font size.
inline constexpr double title_gap_per_size = 0.6;

// The preview's `Geometry` record is exactly these numbers.
using PageMetrics = model::Geometry;

// The page of `style`, its values first clamped to their bounds. `align` is
// not used.
[[nodiscard]] PageMetrics page_metrics(const model::WordStyle& style);

// A value as a whole number of Word units: halves away from zero, saturated
// at the 32-bit range, not a number 0.
[[nodiscard]] std::int32_t whole_word_units(double value);

// Pixels as whole twips or half-points, by `whole_word_units`.
[[nodiscard]] std::int32_t twips(double pixels);
[[nodiscard]] std::int32_t half_points(double pixels);
// A length in pixels made a whole number of twips.
[[nodiscard]] double in_whole_twips(double pixels);

// The alignment an alignment band's value selects: clamped to 0..255 and
// truncated; 1 center, 2 right, 3 justify, anything else left.
[[nodiscard]] model::Align band_alignment(double value);

}  // namespace penwick::word_layout
