// Random edits on a long document with mixed line ends, checked against the
// editor's side of the same edits: a UTF-16 string with every line break as
// "\n", kept by the test's own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "map_checks.hpp"
#include "offsets/offsets.hpp"
#include "support/test_support.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"

namespace penwick::offsets {
namespace {

using penwick::testing::FailsWith;

void append_utf16(std::u16string& units, char32_t c) {
  if (c < 0x10000) {
    units += static_cast<char16_t>(c);
    return;
  }
  units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
  units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

std::string utf8_of(const std::u16string& units) {
  std::string bytes;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (is_high_surrogate(units[i])) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    text::append_utf8(bytes, c);
  }
  return bytes;
}

// Stored bytes and the editor's text of the same content.
struct Text {
  std::string bytes;
  std::u16string editor;

  void add(char32_t c) {
    text::append_utf8(bytes, c);
    append_utf16(editor, c);
  }
};

enum class LineEnd { lf, crlf, cr };

constexpr std::string_view stored(LineEnd line_end) {
  switch (line_end) {
    case LineEnd::lf: return "\n";
    case LineEnd::crlf: return "\r\n";
    case LineEnd::cr: return "\r";
  }
  return {};
}

// Latin, Chinese, and characters above U+FFFF (emoji, CJK extension B).
char32_t random_character(std::mt19937& random) {
  switch (random() % 8) {
    case 0: return U'a' + random() % 26;
    case 1: return U' ';
    case 2: return 0x1F600 + random() % 64;
    case 3: return 0x20000 + random() % 1000;
    default: return 0x4E00 + random() % 0x5000;
  }
}

// A marked document of about `size` bytes whose lines end at random in
// CRLF, LF or a lone CR, the first one in `first`. No line is empty, so a
// lone CR is never followed by an LF.
Text mixed_document(std::mt19937& random, LineEnd first, std::size_t size) {
  Text document{"\xEF\xBB\xBF", u""};
  LineEnd line_end = first;
  while (document.bytes.size() < size) {
    for (auto n = 1 + random() % 60; n > 0; --n) document.add(random_character(random));
    document.bytes += stored(line_end);
    document.editor += u'\n';
    line_end = static_cast<LineEnd>(random() % 3);
  }
  return document;
}

struct RandomEdit {
  std::size_t from = 0;
  std::size_t to = 0;
  Text text;
};

// Texts as the editor sends them: line breaks are "\n", never "\r".
Text random_text(std::mt19937& random) {
  Text text;
  for (auto n = random() % 5; n > 0; --n) {
    if (random() % 3 == 0) {
      text.bytes += '\n';
      text.editor += u'\n';
    } else {
      text.add(random_character(random));
    }
  }
  return text;
}

bool splits_a_character(const std::u16string& editor, std::size_t position) {
  return position > 0 && position < editor.size() && is_high_surrogate(editor[position - 1]);
}

// Edits go wrong most easily at line breaks: a random position is often
// moved to just before or just after the next one. In most rounds it is also
// moved off the middle of a character, so that most edits succeed.
class RandomPositions {
 public:
  RandomPositions(std::mt19937& random, const std::u16string& editor)
      : random_(random), editor_(editor), whole_characters_(random() % 16 != 0) {}

  std::size_t near(std::size_t position) {
    const std::size_t line_break = std::min(editor_.find(u'\n', position), editor_.size());
    const std::size_t choices[] = {position, line_break, std::min(line_break + 1, editor_.size())};
    return whole(choices[random_() % 3]);
  }

  std::size_t whole(std::size_t position) const {
    return whole_characters_ && splits_a_character(editor_, position) ? position - 1 : position;
  }

 private:
  std::mt19937& random_;
  const std::u16string& editor_;
  bool whole_characters_;
};

// One to three ascending, disjoint edits, mostly short or reaching to the
// next line break, so that deletions often bring line breaks and edit texts
// together.
std::vector<RandomEdit> random_edits(std::mt19937& random, const std::u16string& editor) {
  RandomPositions positions(random, editor);
  std::vector<std::size_t> starts(1 + random() % 3);
  for (auto& start : starts) start = positions.near(random() % (editor.size() + 1));
  std::sort(starts.begin(), starts.end());
  std::vector<RandomEdit> edits;
  std::size_t previous_to = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t from = std::max(starts[i], previous_to);
    const std::size_t limit = i + 1 < starts.size() ? std::max(starts[i + 1], from) : editor.size();
    const std::size_t ends[] = {from, from + 1 + random() % 3, from + random() % 200,
                                std::min(editor.find(u'\n', from), editor.size())};
    const std::size_t to = positions.whole(std::min(ends[random() % 4], limit));
    edits.push_back({from, to, random_text(random)});
    previous_to = to;
  }
  return edits;
}

bool splits_a_character(const std::u16string& editor, const std::vector<RandomEdit>& edits) {
  return std::any_of(edits.begin(), edits.end(), [&](const RandomEdit& e) {
    return splits_a_character(editor, e.from) || splits_a_character(editor, e.to);
  });
}

void apply_in_editor(std::u16string& editor, const std::vector<RandomEdit>& edits) {
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    editor.replace(edit->from, edit->to - edit->from, edit->text.editor);
  }
}

TEST(ApplyEditsDifferential, RandomEditsMatchTheEditorAndAFreshMap) {
  for (const LineEnd first : {LineEnd::lf, LineEnd::crlf, LineEnd::cr}) {
    SCOPED_TRACE(stored(first) == "\n" ? "LF first" : stored(first) == "\r\n" ? "CRLF first" : "CR first");
    std::mt19937 random(20240611);
    Text document = mixed_document(random, first, 250'000);
    auto map = offset_map(document.bytes);
    ASSERT_TRUE(map.has_value());
    for (int round = 0; round < 200; ++round) {
      SCOPED_TRACE(round);
      const auto edits = random_edits(random, document.editor);
      std::vector<TextEdit> views;
      for (const RandomEdit& e : edits) views.push_back({e.from, e.to, e.text.bytes});
      auto result = apply_edits(*map, document.bytes, views);
      if (splits_a_character(document.editor, edits)) {
        ASSERT_THAT(result, FailsWith(bad_offset));
        continue;
      }
      ASSERT_TRUE(result.has_value()) << result.error();
      apply_in_editor(document.editor, edits);
      ASSERT_TRUE(agrees_with_fresh_map(result->map, result->bytes));
      ASSERT_EQ(result->map.position_length, document.editor.size());
      // A wrong text stays wrong in later rounds; comparing now and then is enough.
      if (round % 10 == 9) {
        ASSERT_EQ(text::normalize_newlines(result->bytes), utf8_of(document.editor));
      }
      document.bytes = std::move(result->bytes);
      *map = std::move(result->map);
    }
    EXPECT_EQ(text::normalize_newlines(document.bytes), utf8_of(document.editor));
  }
}

}  // namespace
}  // namespace penwick::offsets
