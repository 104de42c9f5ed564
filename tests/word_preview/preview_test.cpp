/*
 * These tests cover the token-keyed preview store. begin_preparation hands out a CancelFlag and
 * sets the previous flag to true. store_layout accepts a layout only with the newest flag for its
 * token. pages answers a JSON array of at most sixteen pages. release cancels the token and
 * forgets it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json/reader.hpp"
#include "word_preview/preview.hpp"

namespace penwick::word_preview {
namespace {

// A finished layout of `pages` pages of one empty line each.
word_layout::PreparedLayout layout_of(std::size_t page_count) {
  // page_count − 1 line breaks give page_count empty lines. A page_count of zero leaves the text
  // empty, as one would.
  std::string text;
  for (std::size_t i = 1; i < page_count; ++i) text += "\n";
  model::WordStyle tall;
  tall.leading = 100;  // every line fills a page
  // The flag stays false throughout, the state an uncancelled CancelFlag holds.
  const std::atomic<bool> running{false};
  return word_layout::layout_lines(text, tall, {}, false, running).value();
}

// Counts the items of the JSON array. An error answer fails the test.
std::size_t pages_served(const std::expected<std::string, std::string>& answer) {
  EXPECT_TRUE(answer.has_value()) << answer.error();
  return json::parse_json(*answer).value().items().size();
}

TEST(Preview, ANewerPreparationCancelsTheOlderAndOnlyItsOwnLayoutIsStored) {
  Preview preview;
  const CancelFlag a = begin_preparation(preview, "A").value();
  const CancelFlag b = begin_preparation(preview, "B").value();
  EXPECT_TRUE(a->load());
  EXPECT_FALSE(b->load());
  EXPECT_EQ(store_layout(preview, "A", a, layout_of(1)), std::unexpected(std::string("PREVIEW_CANCELLED")));
  // Until store_layout succeeds, the newest preparation is answered as cancelled.
  EXPECT_EQ(pages(preview, "B", 0, 1), std::unexpected(std::string("PREVIEW_CANCELLED")));  // still preparing
  ASSERT_TRUE(store_layout(preview, "B", b, layout_of(1)).has_value());
  EXPECT_EQ(pages_served(pages(preview, "B", 0, 1)), 1u);
  EXPECT_EQ(pages(preview, "A", 0, 1), std::unexpected(std::string("PREVIEW_CANCELLED")));
}

TEST(Preview, AnOlderPreparationUnderAReusedTokenNeverFillsTheNewerEntry) {
  Preview preview;
  const CancelFlag older = begin_preparation(preview, "T").value();
  const CancelFlag newer = begin_preparation(preview, "T").value();
  // Reusing the token does not let the older flag through, and its three pages never reach the
  // entry.
  EXPECT_EQ(store_layout(preview, "T", older, layout_of(3)), std::unexpected(std::string("PREVIEW_CANCELLED")));
  EXPECT_EQ(pages(preview, "T", 0, 16), std::unexpected(std::string("PREVIEW_CANCELLED")));
  ASSERT_TRUE(store_layout(preview, "T", newer, layout_of(1)).has_value());
  EXPECT_EQ(pages_served(pages(preview, "T", 0, 16)), 1u);
}

TEST(Preview, ServesAtMostSixteenPagesCutAtThePageCount) {
  Preview preview;
  const CancelFlag flag = begin_preparation(preview, "T").value();
  ASSERT_TRUE(store_layout(preview, "T", flag, layout_of(20)).has_value());
  struct Case {
    std::uint64_t first;
    std::uint64_t count;
    std::size_t served;
  };
  // Twenty pages are stored. A request from 0 is capped at 16, and one from 16 returns the 4 left.
  // A start at or beyond 20, or a count of 0, serves nothing. A start at the uint64 maximum also
  // serves nothing, without wrapping around.
  const Case cases[] = {{0, 100, 16}, {16, 100, 4}, {19, 1, 1}, {20, 5, 0},
                        {5, 0, 0},    {std::numeric_limits<std::uint64_t>::max(), 16, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(pages_served(pages(preview, "T", c.first, c.count)), c.served);
  }
  // An empty answer is the literal "[]", not an error.
  EXPECT_EQ(pages(preview, "T", 20, 5), std::string("[]"));
}

TEST(Preview, ReleaseDropsOnlyItsOwnToken) {
  Preview preview;
  const CancelFlag flag = begin_preparation(preview, "T").value();
  ASSERT_TRUE(store_layout(preview, "T", flag, layout_of(1)).has_value());
  // Releasing an unknown token still succeeds and leaves T's flag false.
  ASSERT_TRUE(release(preview, "other").has_value());
  EXPECT_FALSE(flag->load());
  EXPECT_EQ(pages_served(pages(preview, "T", 0, 1)), 1u);
  ASSERT_TRUE(release(preview, "T").has_value());
  EXPECT_TRUE(flag->load());
  EXPECT_EQ(pages(preview, "T", 0, 1), std::unexpected(std::string("PREVIEW_CANCELLED")));
}

}  // namespace
}  // namespace penwick::word_preview
