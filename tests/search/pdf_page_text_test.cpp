#include "search/pdf_page_text.hpp"

#include <gtest/gtest.h>

#include "text/utf8.hpp"

namespace penwick::search::pdf {
namespace {

constexpr double baseline = 700;
constexpr double advance = 10;
constexpr Box letter_page{0, 0, 612, 792};

// A drawn glyph of type one advance in size: its ink and its cell one
// advance wide and tall, from its origin.
Character glyph(char32_t code, double x, double y = baseline) {
  const Box cell{x, y, x + advance, y + advance};
  return {.code = code, .box = cell, .loose = cell, .x = x, .y = y, .size = advance};
}

// A glyph as producers that record a Chinese font's cell 1.45 em tall draw
// it, of type `size`.
Character tall_glyph(char32_t code, double x, double y, double size) {
  return {.code = code, .box = {x, y, x + size, y + size}, .loose = {x, y - 0.29 * size, x + size, y + 1.16 * size},
          .x = x, .y = y, .size = size};
}

std::vector<Character> tall_glyphs(std::u16string_view units, double x, double y, double size) {
  std::vector<Character> drawn;
  for (const char16_t unit : units) {
    drawn.push_back(tall_glyph(unit, x, y, size));
    x += size;
  }
  return drawn;
}

// A glyph of a colour font: its ink box has next to no height, and its
// baseline may differ from its neighbours' by a rounding.
Character colour_glyph(char32_t code, double x) {
  const double y = baseline - 0.01;
  return {.code = code, .box = {x, y, x + advance, y + 0.01}, .loose = {x, y, x + advance, y + advance}, .x = x, .y = y};
}

// What the engine makes up (a space for a gap, a line end) sits at a point.
Character made_up(char32_t code, double x, double y = baseline) {
  const Box point{x, y, x, y};
  return {.code = code, .made_up = true, .box = point, .loose = point, .x = x, .y = y};
}

// A space glyph of the font: it has an advance but no ink, so its box has
// no height.
Character space_glyph(double x) {
  return {.code = u' ', .box = {x, baseline, x + advance, baseline}, .loose = {x, baseline, x + advance, baseline + advance},
          .x = x, .y = baseline};
}

// A full-width punctuation mark: its ink fills the left of its cell.
Character full_width_mark(char32_t code, double x) {
  Character c = glyph(code, x);
  c.box.right = x + advance / 4;
  return c;
}

// Glyphs side by side from `x`; both units of a surrogate pair share one.
std::vector<Character> glyphs(std::u16string_view units, double x, double y = baseline) {
  std::vector<Character> drawn;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool low_surrogate = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
    if (i > 0 && !low_surrogate) x += advance;
    drawn.push_back(glyph(units[i], x, y));
  }
  return drawn;
}

std::vector<Character> joined(std::initializer_list<std::vector<Character>> parts) {
  std::vector<Character> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Case {
  const char* what;
  std::vector<Character> characters;
  std::string text;
};

// The engine's order of a line drawn in one piece with a gap, and a second
// piece drawn into the gap afterwards: the first piece whole, then the
// second; a space stands in the gap when it is wide.
TEST(PdfPageText, PutsAPieceDrawnIntoAGapBackInPlace) {
  const std::vector<Case> cases{
      {"an emoji in a gap it fills",
       joined({glyphs(u"笑了笑", 0), {made_up(u' ', 40)}, glyphs(u"。", 40), glyphs(u"😊", 30)}), "笑了笑😊。"},
      {"two pieces in two gaps",
       joined({glyphs(u"ab", 0), {made_up(u' ', 30)}, glyphs(u"c", 30), {made_up(u' ', 50)}, glyphs(u"d", 50),
               glyphs(u"X", 20), glyphs(u"Y", 40)}),
       "abXcYd"},
      {"several characters of one piece",
       joined({glyphs(u"他说", 0), {made_up(u' ', 40)}, glyphs(u"。", 40), glyphs(u"😊👍", 20)}), "他说😊👍。"},
      {"a piece that leaves most of the gap empty keeps the space after it",
       joined({glyphs(u"ab", 0), {made_up(u' ', 60)}, glyphs(u"c", 60), glyphs(u"X", 20)}), "abX c"},
      {"the font's spaces in the gap stay at their sides",
       joined({glyphs(u"Hello", 0), {space_glyph(50), space_glyph(70)}, glyphs(u"world", 80), glyphs(u"😊", 60)}),
       "Hello 😊 world"},
      {"a piece that overlaps its neighbours stays",
       joined({glyphs(u"ab", 0), {made_up(u' ', 30)}, glyphs(u"c", 30), glyphs(u"X", 25)}), "ab cX"},
      {"a piece on another baseline stays",
       joined({glyphs(u"ab", 0), {made_up(u' ', 30)}, glyphs(u"c", 30), glyphs(u"2", 20, baseline + 5)}), "ab c2"},
      {"a line read from the right is left as it is", joined({glyphs(u"c", 20), glyphs(u"b", 10), glyphs(u"a", 0)}),
       "cba"},
      {"a colour emoji with no ink height",
       joined({glyphs(u"ab", 0), {made_up(u' ', 30)}, glyphs(u"c", 30), {colour_glyph(0xD83D, 20), colour_glyph(0xDE0A, 20)}}),
       "ab😊c"},
      {"a space where the piece leaves room, none for the jump back",
       joined({glyphs(u"ab", 0), {space_glyph(20)}, glyphs(u"cd", 50), {made_up(u' ', 70)}, glyphs(u"😊", 30)}),
       "ab 😊 cd"},
      {"where a piece left, a space if there is room",
       joined({glyphs(u"1", 0), {made_up(u' ', 20)}, glyphs(u"#", 20), {space_glyph(10)}, glyphs(u"©", 34)}), "1 # ©"},
      {"letters written from right to left keep the engine's order",
       joined({glyphs(u"文", 0), {made_up(u' ', 40)}, glyphs(u"ת", 40), glyphs(u"ר", 30), glyphs(u"ח", 20)}), "文 תרח"},
      {"a gap of another line is not filled",
       joined({glyphs(u"ab", 0), {made_up(u' ', 30)}, glyphs(u"c", 30), {made_up(u'\r', 40), made_up(u'\n', 40)},
               glyphs(u"X", 20, baseline - 14)}),
       "ab c\r\nX"},
      {"a piece the engine puts on a line of its own, though it lies on this one, fills its gap",
       joined({glyphs(u"ab", 0), {made_up(u' ', 30)}, glyphs(u"c", 30), {made_up(u'\r', 40), made_up(u'\n', 40)},
               glyphs(u"X", 20)}),
       "abXc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text::utf8_from_utf16(page_text(c.characters, letter_page)), c.text);
  }
}

TEST(PdfPageText, ReadsThePageAsTheEngineDoes) {
  const std::vector<Case> cases{
      {"the hyphenation marker goes, the word's halves join",
       joined({glyphs(u"manip\u0002", 0), glyphs(u"ulation", 0, baseline - 14)}), "manipulation"},
      {"characters off the page are left out", joined({glyphs(u"in", 0), glyphs(u"out", 700)}), "in"},
      {"a space made up or without ink follows a character",
       joined({{made_up(u' ', 0)}, glyphs(u"a", 0), {made_up(u' ', 10), space_glyph(20)}, glyphs(u"b", 30)}), "a b"},
      {"the code of a glyph without text is dropped", joined({glyphs(u"a", 0), glyphs(u"\r\x7f", 10), glyphs(u"\tb", 30)}),
       "a\tb"},
      {"no space between touching cells", joined({{full_width_mark(u'：', 0), made_up(u' ', 2.5)}, glyphs(u"😀", 10)}),
       "：😀"},
      {"a space between cells with room for one stays",
       joined({glyphs(u"a", 0), {made_up(u' ', 11)}, glyphs(u"b", 11.5)}), "a b"},
      {"after a line end, a new baseline begins a new line",
       joined({glyphs(u"one", 0), {made_up(u'\r', 30), made_up(u'\n', 30)}, glyphs(u"two", 0, baseline - 14)}),
       "one\r\ntwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text::utf8_from_utf16(page_text(c.characters, letter_page)), c.text);
  }
}

// Glyphs one below the other in a column at `x`, from its `first_place`,
// each `spacing` below the cell of the one before, as a page set from top
// to bottom draws them; an ideographic space is left blank.
std::vector<Character> column(std::u16string_view units, double x, double spacing = 0, int first_place = 0) {
  std::vector<Character> drawn;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const double place = static_cast<double>(first_place) + static_cast<double>(i);
    if (units[i] != u'　') drawn.push_back(glyph(units[i], x, baseline - (advance + spacing) * place));
  }
  return drawn;
}

// Glyphs of a line turned on its side, each above the one before from the
// bottom of a column at `x`; the engine's space stands in for the font's.
std::vector<Character> turned(std::u16string_view units, double x) {
  std::vector<Character> drawn;
  double y = baseline - 100;
  for (const char16_t unit : units) {
    const Box cell{x - advance, y, x, y + advance};
    if (unit == u' ') {
      drawn.push_back(made_up(u' ', x, y));
    } else {
      drawn.push_back({.code = unit, .box = cell, .loose = cell, .x = x, .y = y});
    }
    y += unit == u' ' ? advance / 4 : advance;
  }
  return drawn;
}

const std::vector<Character> line_end{made_up(u'\r', 0), made_up(u'\n', 0)};

// The page's printed lines, whatever the engine joins or splits: a line
// goes on while the next character's cell shares its band.
TEST(PdfPageText, ReadsEachPrintedLineAsALine) {
  const std::vector<Case> cases{
      {"lines the engine joins with a space", joined({glyphs(u"ab", 0), {made_up(u' ', 20)}, glyphs(u"cd", 0, baseline - 14)}),
       "ab\r\ncd"},
      {"lines the engine joins with nothing", joined({glyphs(u"ab", 0), glyphs(u"cd", 0, baseline - 14)}), "ab\r\ncd"},
      {"lines set tight, their cells overlapping by a sliver",
       joined({glyphs(u"ab", 0), glyphs(u"cd", 0, baseline - advance + 0.5)}), "ab\r\ncd"},
      {"a line the engine splits after its first character", joined({glyphs(u"第", 0), line_end, glyphs(u"1章", 12)}),
       "第1章"},
      {"a split where the next character follows on", joined({glyphs(u"ab", 0), line_end, glyphs(u"cd", 20)}), "abcd"},
      {"a split at a gap with room for a space", joined({glyphs(u"ab", 0), line_end, glyphs(u"cd", 25)}), "ab cd"},
      {"a raised footnote mark and the text after it",
       joined({glyphs(u"正文", 0), glyphs(u"1", 20, baseline + 4), line_end, glyphs(u"后面", 30)}), "正文1后面"},
      {"a line turned on its side in a margin, read up its column",
       joined({glyphs(u"ab", 0), line_end, turned(u"Up it", 200), line_end, glyphs(u"cd", 0, baseline - 14)}),
       "ab\r\nUp it\r\ncd"},
      {"a page set from top to bottom keeps the engine's lines, its columns starting at one height",
       joined({column(u"第一章", 100), line_end, column(u"雨是从", 80), line_end, column(u"傍晚", 60)}),
       "第一章\r\n雨是从\r\n傍晚"},
      {"a page set from top to bottom keeps the engine's lines, a column of one character among them",
       joined({column(u"第一章", 100), line_end, column(u"雨", 80), line_end, column(u"傍晚", 60)}), "第一章\r\n雨\r\n傍晚"},
      {"lines at a pitch of one em, their cells taller than an em",
       joined({tall_glyphs(u"ab", 0, baseline, advance), tall_glyphs(u"cd", 0, baseline - advance, advance)}), "ab\r\ncd"},
      {"a heading of twice the size close above smaller lines",
       joined({tall_glyphs(u"第一章", 0, baseline, 2 * advance), tall_glyphs(u"正文", 0, baseline - 1.2 * advance, advance),
               tall_glyphs(u"接着", 0, baseline - 2.2 * advance, advance)}),
       "第一章\r\n正文\r\n接着"},
      {"a split where the next character follows on within too little room for a space",
       joined({glyphs(u"ab", 0), line_end, glyphs(u"cd", 21)}), "abcd"},
      {"a character whose cell has no height, of a size the engine does not give, holds no place on the line",
       joined({glyphs(u"笑", 0), {{.code = u'☺', .box = {10, baseline, 20, baseline + 0.01}, .loose = {10, baseline, 20, baseline},
                                  .x = 10, .y = baseline}},
               glyphs(u"了", 20)}),
       "笑☺了"},
      {"a character off the page holds no place on the line",
       joined({glyphs(u"ab", 0), glyphs(u"X", 100, -50), glyphs(u"cd", 20)}), "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text::utf8_from_utf16(page_text(c.characters, letter_page)), c.text);
  }
}

// Chinese beside a Latin letter or digit with only a gap between them reads
// as one word, whoever made the space for the gap up; drawn spaces stay.
TEST(PdfPageText, MakesUpNoSpaceBetweenChineseAndLatin) {
  const std::vector<Case> cases{
      {"the engine's spaces at both sides of a digit",
       joined({glyphs(u"第", 0), {made_up(u' ', 12)}, glyphs(u"12", 14), {made_up(u' ', 36)}, glyphs(u"章", 38)}),
       "第12章"},
      {"after full-width punctuation and a character beyond the Basic Multilingual Plane",
       joined({glyphs(u"，", 0), {made_up(u' ', 12)}, glyphs(u"a𠀀", 14), {made_up(u' ', 36)}, glyphs(u"é", 38)}),
       "，a𠀀é"},
      {"a digit put into a gap between Chinese gets no spaces of ours",
       joined({glyphs(u"第", 0), {made_up(u' ', 10)}, glyphs(u"章", 30), glyphs(u"1", 15)}), "第1章"},
      {"the font's spaces stay",
       joined({glyphs(u"用", 0), {space_glyph(10)}, glyphs(u"Go", 20), {space_glyph(40)}, glyphs(u"写", 50)}),
       "用 Go 写"},
      {"a wide gap, as before a page number in a table of contents, is a space",
       joined({glyphs(u"风起", 0), {made_up(u' ', 22)}, glyphs(u"12", 60)}), "风起 12"},
      {"between Latin words, and beside other scripts, the engine's spaces stay",
       joined({glyphs(u"ab", 0), {made_up(u' ', 22)}, glyphs(u"c文", 24), {made_up(u' ', 46)}, glyphs(u"ת", 48)}),
       "ab c文 ת"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text::utf8_from_utf16(page_text(c.characters, letter_page)), c.text);
  }
}

// Glyphs from `x`, each `spacing` after the one before, the engine's space
// in each gap; the units of `ligature` are drawn by one glyph twice as wide.
std::vector<Character> spaced(std::u16string_view units, double x, double spacing, std::u16string_view ligature = u"") {
  std::vector<Character> drawn;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i > 0) drawn.push_back(made_up(u' ', x - spacing));
    Character c = glyph(units[i], x);
    const bool joined_on = ligature.find(units[i]) != std::u16string_view::npos;
    if (joined_on) c.loose.right = c.box.right = x + 2 * advance;
    drawn.push_back(c);
    while (joined_on && i + 1 < units.size() && units[i + 1] == units[i]) {
      c.code = units[++i];
      drawn.push_back(c);
    }
    x = c.loose.right + spacing;
  }
  return drawn;
}

// English letter-spaced by 0.4 of the type's size, as pango sets it: each
// glyph at a whole point, so that its gap strays from the spacing by up to
// a point, the cells of N, e and h only as wide as their ink, a space left
// blank; the engine makes up a space in every gap.
std::vector<Character> letter_spaced_english(std::u16string_view units) {
  constexpr double spacing = 4;
  constexpr double strays[] = {0.45, -0.45, 0.3, -0.2};
  constexpr std::u16string_view ink_narrow = u"Neh";
  std::vector<Character> drawn;
  double x = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u' ') {
      x += advance / 4 + spacing;
      continue;
    }
    if (!drawn.empty()) drawn.push_back(made_up(u' ', drawn.back().loose.right));
    Character c = glyph(units[i], x + strays[i % std::size(strays)]);
    if (ink_narrow.find(units[i]) != std::u16string_view::npos) c.loose.right = c.box.right -= 0.3;
    drawn.push_back(c);
    x += advance + spacing;
  }
  return drawn;
}

// An ideographic space as the page draws it: a glyph without ink, to which
// the engine gives a box of next to no height.
std::vector<Character> with_ideographic_spaces_drawn(std::vector<Character> line) {
  for (Character& c : line) {
    if (c.code == u'　') c.box.top = c.box.bottom + 0.01;
  }
  return line;
}

// A line whose characters are spaced apart reads without the engine's
// spaces in its spacing, beside marks too, and with one space in a gap
// wider than the spacing; an ideographic space the page draws is the space
// itself, and the engine's beside it go.
TEST(PdfPageText, JoinsTheCharactersOfASpacedLine) {
  constexpr double spacing = 3;
  const std::vector<Case> cases{
      {"marks of both widths", spaced(u"“长河”·（一）…", 0, spacing), "“长河”·（一）…"},
      {"spread to twice the type's size, the marks' cells taller than the type", [] {
         std::vector<Character> line = spaced(u"“长河”落日", 0, 2 * advance);
         for (Character& c : line) {
           if (c.code == u'“' || c.code == u'”') c.loose.top += 0.3;
         }
         return line;
       }(),
       "“长河”落日"},
      {"after a ligature of two dashes, in a line spread to its width, the spacing of each",
       joined({spaced(u"第一章——", 0, spacing, u"—"), {made_up(u' ', 63)}, spaced(u"风起", 59 + 2 * spacing, spacing)}),
       "第一章——风起"},
      {"a word space after it", joined({spaced(u"第一章——", 0, spacing, u"—"), {made_up(u' ', 63)},
                                        spaced(u"风起", 59 + 2 * spacing + 3, spacing)}),
       "第一章—— 风起"},
      {"English whose gaps stray, some cells as narrow as their ink", letter_spaced_english(u"Chapter 1: Night"),
       "Chapter 1: Night"},
      {"English with words of one and two letters", letter_spaced_english(u"Hello, world and friends, he is N"),
       "Hello, world and friends, he is N"},
      {"an ideographic space", with_ideographic_spaces_drawn(spaced(u"第一章　风起云涌", 0, spacing)), "第一章　风起云涌"},
      {"two ideographic spaces", with_ideographic_spaces_drawn(spaced(u"第二卷　　归途", 0, spacing)), "第二卷　　归途"},
      {"an ideographic space before a letter", with_ideographic_spaces_drawn(spaced(u"第1章　A计划", 0, spacing)),
       "第1章　A计划"},
      {"an ideographic space before a title of one character",
       with_ideographic_spaces_drawn(spaced(u"第1章　雨", 0, spacing)), "第1章　雨"},
      {"a heading of two characters", spaced(u"序章", 0, spacing), "序章"},
      {"a heading of one character in brackets", spaced(u"（一）", 0, spacing), "（一）"},
      {"marks beside few letters", spaced(u"(OK) [1]", 0, spacing), "(OK) [1]"},
      {"a title of two characters in quotes, a gap narrower by a rounding", [] {
         std::vector<Character> line = spaced(u"“序章”", 0, spacing);
         line.front().loose.right = line.front().box.right += 0.2;
         return line;
       }(),
       "“序章”"},
      {"digits spaced by word spaces, a drawn space leaving one gap beside Chinese, which tells no spacing",
       joined({glyphs(u"第", 0), {space_glyph(13)}, glyphs(u"1", 26), {made_up(u' ', 36)}, glyphs(u"2", 43),
               {made_up(u' ', 53)}, glyphs(u"章", 60)}),
       "第 1 2 章"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text::utf8_from_utf16(page_text(c.characters, letter_page)), c.text);
  }
}

// Glyphs one below the other in a column at `x`, a pitch of one em, in
// cells 1.43 em tall as pango and cairo record them; an ideographic space
// is left blank, and so is a word space, a third of an em.
std::vector<Character> tall_column(std::u16string_view units, double x) {
  std::vector<Character> drawn;
  double y = baseline;
  for (const char16_t unit : units) {
    if (unit != u' ' && unit != u'　') drawn.push_back(tall_glyph(unit, x, y, advance));
    y -= unit == u' ' ? advance / 3 : advance;
  }
  return drawn;
}

// A page set from top to bottom: a gap down a column wider than the
// column's own spacing is a space, but not the gap an export leaves between
// Chinese and Latin; the engine's spaces give way.
TEST(PdfPageText, ReadsTheGapsOfAColumn) {
  const std::vector<Case> cases{
      {"a column spaced apart, with an ideographic space left blank", column(u"第七章　渡口", 100, 3), "第七章 渡口"},
      {"the engine's spaces where the column leaves no gap",
       joined({column(u"“", 100), {made_up(u' ', 110)}, column(u"船", 100, 0, 1), column(u"”", 100, 0, 2),
               {made_up(u' ', 110, baseline - 2 * advance)}, column(u"他", 100, 0, 3)}),
       "“船”他"},
      {"Chinese beside a digit, a quarter apart", column(u"第8章", 100, 2.5), "第8章"},
      {"Chinese beside a letter, an em apart", column(u"章　N", 100), "章 N"},
      {"cells taller than the pitch, an ideographic space", tall_column(u"第一章　风起", 100), "第一章 风起"},
      {"cells taller than the pitch, a word space", tall_column(u"第8章 夜雾", 100), "第8章 夜雾"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text::utf8_from_utf16(page_text(c.characters, letter_page)), c.text);
  }
}

// A span whose text the page gives apart from its glyphs, and which the
// engine dropped for a space of its own.
TEST(PdfPageText, PutsBackTheTextOfSpansTheEngineDropped) {
  const Box emoji_span{20, baseline, 30, baseline + advance};
  const std::vector<Character> characters = joined({glyphs(u"AB", 0), {made_up(u' ', 20)}, glyphs(u"BA", 30)});
  const auto read = [&](const std::vector<SpanText>& spans) {
    return text::utf8_from_utf16(page_text(with_span_texts(characters, spans), letter_page));
  };
  EXPECT_EQ(read({{emoji_span, u"😀"}}), "AB😀BA");
  EXPECT_EQ(read({{{20, baseline, 20, baseline}, u"\uFE0F"}}), "AB\uFE0FBA") << "a span without ink";
  EXPECT_EQ(read({{{60, baseline, 70, baseline + advance}, u"X"}}), "AB BA") << "no space of the engine's there";
}

TEST(PdfPageText, ReadsTextStrings) {
  using namespace std::string_literals;
  const std::pair<std::string, std::optional<std::u16string>> cases[] = {
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, u"😀"},
      {"\xFE\xFF\x00"s, std::nullopt},
      {"\xEF\xBB\xBF\xE2\x98\x80\xEF\xB8\x8F", u"☀️"},
      {"\xEF\xBB\xBF\xFF", std::nullopt},
      {"fi", u"fi"},
      {"\xE9", std::nullopt},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(text_string(bytes), text);
}

}  // namespace
}  // namespace penwick::search::pdf
