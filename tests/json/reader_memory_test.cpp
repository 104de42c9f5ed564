// What a parsed tree holds, measured by counting the heap this test program
// takes through operator new. A sanitizer counts the heap its own way, so
// the measure is left to the ordinary build.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "json/reader.hpp"

#if !defined(__SANITIZE_ADDRESS__)

namespace {

std::size_t held_bytes = 0;
std::size_t peak_bytes = 0;

}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  held_bytes += malloc_usable_size(block);
  peak_bytes = std::max(peak_bytes, held_bytes);
  return block;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  held_bytes -= malloc_usable_size(block);
  std::free(block);
}

namespace penwick::json {
namespace {

// The most heap the parse of `text`, given up to it, takes beside the text.
std::size_t parse_peak_bytes(std::string text) {
  const std::size_t before = held_bytes;
  peak_bytes = held_bytes;
  const auto parsed = parse_json(std::move(text));
  EXPECT_TRUE(parsed.has_value());
  return peak_bytes - before;
}

// Beside the tree: the document, its text's line marks, the allocator's own.
constexpr std::size_t few_bytes = 16 * 1024;

// About 1 MiB of `item` repeated in an array.
std::string array_of(std::string_view item) {
  std::string text = "[";
  while (text.size() < (1 << 20)) {
    text += item;
    text += ',';
  }
  text.back() = ']';
  return text;
}

// Hostile shapes hold the most values a text of their length can: the tree
// beside the text stays within four times its length.
TEST(ReaderMemory, ATreeHoldsAtMostFourTimesItsText) {
  const std::string_view items[] = {"0", R"("")", "[]", "{}", R"("\n")", "true"};
  for (const std::string_view item : items) {
    SCOPED_TRACE(item);
    const std::string text = array_of(item);
    EXPECT_LE(parse_peak_bytes(text), 4 * text.size() + few_bytes);
  }
  std::string members = "{";
  for (std::size_t i = 0; members.size() < (1 << 20); ++i) members += "\"" + std::to_string(i % 10) + "\":0,";
  members.back() = '}';
  EXPECT_LE(parse_peak_bytes(members), 4 * members.size() + few_bytes);
}

}  // namespace
}  // namespace penwick::json

#endif
