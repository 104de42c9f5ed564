#include "search/blocks.hpp"

#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "search_fixture.hpp"

namespace penwick::search {
namespace {

using ::testing::ElementsAre;

std::string joined(const CutText& cut) {
  std::string text;
  for (const Block& block : cut.blocks) text += block.text;
  return text;
}

TEST(CutBlocks, WindowEdges) {
  const std::string exact(block_bytes, 'a');
  const std::string one_over = std::string(block_bytes, 'a') + "\n";
  // A 3-byte character whose first byte is the window's last: it moves whole
  // into the next block.
  const std::string straddling = std::string(block_bytes - 1, 'a') + "中b";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::size_t> sizes;
    std::vector<std::size_t> ats;
    bool longline;
  };
  const Case cases[] = {
      {"empty", "", {}, {}, false},
      {"exactly one window", exact, {block_bytes}, {0}, false},
      {"one byte over, newline last", one_over, {block_bytes, 1}, {0, block_bytes}, true},
      {"character at the cut", straddling, {block_bytes - 1, 4}, {0, block_bytes - 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CutText cut = cut_blocks(c.text);
    std::vector<std::size_t> sizes;
    std::vector<std::size_t> ats;
    for (const Block& block : cut.blocks) {
      sizes.push_back(block.text.size());
      ats.push_back(block.at);
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(ats, c.ats);
    EXPECT_EQ(cut.longline, c.longline);
    EXPECT_EQ(joined(cut), c.text);
  }
}

TEST(CutBlocks, ShortLinesEndEveryBlockAtANewlineAndCountUtf16) {
  // 1,000 lines of 10 bytes ("𠀀" is 4 bytes and 2 UTF-16 units, "中" 3 and 1).
  std::string text;
  for (int line = 0; line < 1000; ++line) text += "𠀀中ab\n";
  const CutText cut = cut_blocks(text);
  ASSERT_GT(cut.blocks.size(), 1u);
  EXPECT_FALSE(cut.longline);
  std::size_t at = 0;
  for (const Block& block : cut.blocks) {
    EXPECT_LE(block.text.size(), block_bytes);
    EXPECT_EQ(block.text.back(), '\n');
    EXPECT_EQ(block.at, at);
    at += block.text.size() / 10 * 6;  // 10 bytes and 6 units per line
  }
  EXPECT_EQ(joined(cut), text);
}

// Edits of a 1 MB text of varied lines: the cut after the edit shares every
// block with the cut before it but those of the part the edit falls in
// (a few blocks), where cutting greedily from the start would change every
// block after the edit.
TEST(CutBlocks, AnEditChangesOnlyTheBlocksOfItsPart) {
  const std::string text = varied_text(5, 10000);
  ASSERT_GT(text.size(), 1u << 20);
  const std::size_t middle = text.find('\n', text.size() / 2) + 1;
  const std::size_t third = text.find('\n', text.size() / 3) + 1;
  struct Case {
    std::string name;
    std::string edited;
  };
  const Case cases[] = {
      {"a paragraph pasted in the middle", text.substr(0, middle) + varied_text(9, 60) + text.substr(middle)},
      {"lines deleted at a third", text.substr(0, third) + text.substr(text.find('\n', third + 3000) + 1)},
      {"a character replaced near the start", "水" + text.substr(text.find("雪") + 3)},
      {"a line appended", text + "雪夜。\n"},
  };
  const CutText before = cut_blocks(text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::multiset<std::string_view> old_blocks;
    for (const Block& block : before.blocks) old_blocks.insert(block.text);
    const CutText after = cut_blocks(c.edited);
    std::size_t changed = 0;
    for (const Block& block : after.blocks) {
      const auto kept = old_blocks.find(block.text);
      if (kept == old_blocks.end()) {
        ++changed;
      } else {
        old_blocks.erase(kept);
      }
    }
    EXPECT_LE(changed, 6u) << "of " << after.blocks.size();
    EXPECT_EQ(joined(after), c.edited);
  }
}

// The keys as text, in the order the block's terms come.
std::vector<std::string> term_texts(std::string_view block) {
  std::vector<std::string> texts;
  for (const TermKey key : block_terms(block)) texts.push_back(key_text(key));
  return texts;
}

TEST(BlockTerms, HanCharactersAndAdjacentPairsOnlyInTheOrderOfTheirBytes) {
  EXPECT_THAT(term_texts("中文ab中"), ElementsAre("中", "中文", "文"));
  EXPECT_THAT(term_texts("中中"), ElementsAre("中", "中中"));
  EXPECT_THAT(term_texts("中，文 abc"), ElementsAre("中", "文"));
  EXPECT_THAT(term_texts("𠀀丁"), ElementsAre("丁", "𠀀", "𠀀丁"));
  const std::vector<std::string> texts = term_texts("丁一七丈三乙乚䶵𪚥𠀀丁一");
  EXPECT_TRUE(std::ranges::is_sorted(texts)) << ::testing::PrintToString(texts);
}

TEST(IsHan, RangeEdges) {
  const std::pair<char32_t, bool> cases[] = {
      {0x33FF, false}, {0x3400, true},  {0x4DBF, true},  {0x4DC0, false}, {0x4E00, true},   {0x9FFF, true},
      {0xA000, false}, {0xF8FF, false}, {0xF900, true},  {0xFAFF, true},  {0xFB00, false},  {0x1FFFF, false},
      {0x20000, true}, {0x323AF, true}, {0x323B0, false}, {U'。', false}, {U'、', false}, {U'a', false},
  };
  for (const auto& [c, han] : cases) EXPECT_EQ(is_han(c), han) << std::hex << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace penwick::search
