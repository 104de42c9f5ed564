/*
 * These tests check how page_metrics turns a WordStyle into page size, margins and per-entry font
 * sizes and line heights. Each input is clamped to its range first, and the page keeps A4
 * proportions. twips, half_points and band_alignment are the rounding and enum helpers these
 * metrics are written through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "word_layout/page_metrics.hpp"

namespace penwick::word_layout {
namespace {

model::WordStyle style(double size, double leading, double gap, double width, double indent) {
  return {.size = size, .leading = leading, .gap = gap, .width = width, .indent = indent};
}

// A default style must land exactly on the A4 page of 11906 by 16838 twips. Heights come out as
// whole twips divided by 15.
TEST(PageMetrics, DefaultStyleGivesTheA4PageExactly) {
  const PageMetrics m = page_metrics(model::WordStyle{});
  const std::array<double, 8> sizes = {19.333333333333332, 26.666666666666668, 22.666666666666668, 21.333333333333332,
                                       20.666666666666668, 20.0, 19.333333333333332, 35.333333333333336};
  const std::array<double, 8> heights = {35.8, 49.333333333333336, 41.93333333333333, 39.46666666666667,
                                         38.266666666666666, 37.0, 35.8, 47.733333333333334};
  EXPECT_EQ(m.sizes, sizes);
  EXPECT_EQ(m.heights, heights);
  EXPECT_EQ(m.width, 793.7333333333333);
  EXPECT_EQ(m.height, 1122.5333333333333);
  EXPECT_EQ(m.margin_x, 36.86666666666667);
  EXPECT_EQ(m.margin_y, 64.0);
  EXPECT_EQ(m.gap, 0.0);
  EXPECT_EQ(m.indent, 0.0);
  EXPECT_EQ(twips(m.width), 11906);
  EXPECT_EQ(twips(m.height), 16838);
  EXPECT_EQ(twips(m.margin_x), 553);
  EXPECT_EQ(half_points(m.sizes[0]), 29);
  EXPECT_EQ(half_points(m.sizes[7]), 53);
}

// The upper clamp values set the page. The width is 1040 plus 32 on each side, giving 1104, and
// the height 1561.33 keeps the A4 ratio. An indent of 3 is scaled by the size: 3 × 34 = 102.
// heights[0] is 34 × 2.8 = 95.2.
TEST(PageMetrics, LargestStyleGrowsThePage) {
  const PageMetrics m = page_metrics(style(34, 2.8, 32, 1040, 3));
  EXPECT_EQ(m.width, 1104.0);
  EXPECT_EQ(m.height, 1561.3333333333333);
  EXPECT_EQ(m.margin_x, 32.0);
  EXPECT_EQ(m.gap, 32.0);
  EXPECT_EQ(m.indent, 102.0);
  EXPECT_EQ(m.sizes[0], 34.0);
  EXPECT_EQ(m.heights[0], 95.2);
  EXPECT_EQ(m.sizes[7], 62.666666666666664);
  EXPECT_EQ(m.heights[7], 84.6);
}

TEST(PageMetrics, PageStaysA4UpTo729AndGrowsFrom730) {
  struct Case {
    double width;
    int page_twips;
    int margin_twips;
  };
  // A 400-pixel width is 6000 twips, centred on A4. At 729 (10935 twips) the side margin is still
  // 485 twips. At 730 it would fall below 480, so the page grows to 10950 + 2 × 480 = 11910.
  const Case cases[] = {{400, 11906, (11906 - 6000) / 2}, {729, 11906, (11906 - 10935) / 2}, {730, 11910, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const PageMetrics m = page_metrics(style(19, 1.85, 0, c.width, 0));
    EXPECT_EQ(twips(m.width), c.page_twips);
    EXPECT_EQ(twips(m.margin_x), c.margin_twips);
  }
}

TEST(PageMetrics, ClampsEveryValueBeforeUse) {
  // Every field outside its range clamps to the same result as the limit: size 10 becomes 14,
  // leading 4 becomes 2.8, gap 40 becomes 32, width 2000 becomes 1040, and indent −1 becomes 0.
  EXPECT_EQ(page_metrics(style(10, 4, 40, 2000, -1)), page_metrics(style(14, 2.8, 32, 1040, 0)));
  const PageMetrics m = page_metrics(style(19, 2.5, 0, 720, 0));
  // The last entry's height uses a factor of 1.35, not the style's 2.5 leading.
  EXPECT_EQ(m.heights[7], twips(m.sizes[7] * 1.35) / 15.0);
  EXPECT_EQ(m.heights[6], m.heights[0]);
  EXPECT_EQ(m.sizes[6], m.sizes[0]);
}

TEST(WordUnits, RoundHalvesAwayAndSaturate) {
  // At 15 twips per pixel, 0.1 is 1.5 twips, and a half rounds away from zero. 19 pixels is 28.5
  // half points, which rounds to 29. NaN becomes 0, and out-of-range values saturate at the int32
  // limits.
  EXPECT_EQ(twips(0.1), 2);
  EXPECT_EQ(twips(-0.1), -2);
  EXPECT_EQ(half_points(19), 29);
  EXPECT_EQ(twips(std::nan("")), 0);
  EXPECT_EQ(twips(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(twips(-std::numeric_limits<double>::infinity()), std::numeric_limits<std::int32_t>::min());
}

TEST(BandAlignment, ClampsAndTruncates) {
  struct Case {
    double value;
    model::Align align;
  };
  // 1.9 truncates to 1 (center). Negative, NaN and anything from 4 up fall back to left.
  const Case cases[] = {{0, model::Align::left},    {1.9, model::Align::center}, {2, model::Align::right},
                        {3, model::Align::justify}, {4, model::Align::left},     {300, model::Align::left},
                        {-5, model::Align::left},   {std::nan(""), model::Align::left}};
  for (const Case& c : cases) EXPECT_EQ(band_alignment(c.value), c.align) << c.value;
}

}  // namespace
}  // namespace penwick::word_layout
