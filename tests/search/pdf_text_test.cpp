#include "search/pdf_text.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <atomic>
#include <thread>

#include "support/pdf_maker.hpp"
#include "support/test_support.hpp"
#include "text/utf8.hpp"

namespace penwick::search {

namespace fs = std::filesystem;
namespace {

using testing::FailsWith;
using testing::make_pdf;
using testing::PdfPage;

TEST(AppendPageText, NormalisesLineEndsAndSkipsBlankPages) {
  const std::pair<const char*, const char*> cases[] = {
      {"\r\nline one\r\rline two\n\n", "line one\n\nline two"},
      {"\n\n  word  \n", "  word  "},
      {"a\r\n\r\nb", "a\n\nb"},
      {" \n\t \r\n ", ""},
      {"", ""},
  };
  for (const auto& [page, added] : cases) {
    std::string output;
    append_page_text(output, page);
    EXPECT_EQ(output, added) << page;
  }
  std::string output = "first";
  append_page_text(output, "\u3000\n");
  append_page_text(output, "second\n");
  EXPECT_EQ(output, "first\n\nsecond");
}

class PdfText : public ::testing::Test {
 protected:
  testing::TempFolder folder;

  fs::path write(std::string_view name, const std::string& bytes) {
    testing::write_bytes(folder / name, bytes);
    return folder / name;
  }

  fs::path locked() {
    const fs::path plain = write("plain.pdf", make_pdf({{{"Secret words"}}}));
    const fs::path locked = folder / "locked.pdf";
    const std::string command = "qpdf --encrypt user owner 256 -- '" + plain.string() + "' '" + locked.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return locked;
  }
};

// pdftotext ends each page with a form feed and keeps blank lines; joined as
// the import joins pages, the two must agree.
std::string pdftotext_joined(const fs::path& pdf, const fs::path& out) {
  const std::string command = "pdftotext -enc UTF-8 '" + pdf.string() + "' '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::stringstream pages(testing::read_bytes(out));
  std::string joined;
  for (std::string page; std::getline(pages, page, '\f');) {
    const std::size_t first = page.find_first_not_of("\n ");
    if (first == std::string::npos) continue;
    const std::size_t last = page.find_last_not_of("\n ");
    if (!joined.empty()) joined += "\n\n";
    joined += page.substr(first, last - first + 1);
  }
  return joined;
}

TEST_F(PdfText, JoinsThePagesThatHoldText) {
  const fs::path pdf = write("book.pdf", make_pdf({{{"Chapter one", "It was late."}},
                                                   {},
                                                   {{"   "}},
                                                   {{"Chapter (two)", "Caf\xE9 au lait."}, true}}));
  const auto text = extract_pdf_text(pdf);
  ASSERT_THAT(text, testing::Succeeds());
  EXPECT_EQ(*text, "Chapter one\nIt was late.\n\nChapter (two)\nCaf\u00e9 au lait.");
  EXPECT_EQ(*text, pdftotext_joined(pdf, folder / "book.txt"));
}

// The engine marks a word hyphenated at a line end and joins its halves;
// pdftotext joins them too.
TEST_F(PdfText, JoinsHyphenatedWordsAsPdftotextDoes) {
  const fs::path pdf =
      write("hyphens.pdf", make_pdf({{{"The manip-", "ulation of text, a soft hyph\xAD", "enated word", "and more."}}}));
  const auto text = extract_pdf_text(pdf);
  ASSERT_THAT(text, testing::Succeeds());
  EXPECT_EQ(*text, "The manipulation of text, a soft hyphenated word\nand more.");
  EXPECT_EQ(*text, pdftotext_joined(pdf, folder / "hyphens.txt"));
}

// As a writer's export draws an emoji of another font: the line in one piece
// with a gap left for it, then the emoji into the gap. A second line draws
// its pieces in reading order.
TEST_F(PdfText, KeepsAnEmojiWhereTheLineShowsIt) {
  const fs::path pdf = write("emoji.pdf", testing::make_pdf_page({{"笑", "了", "。", "他", "说"}, {"😊", "👍"}},
                                                                 "BT /F1 24 Tf 72 700 Td [<010201> -1000 <03>] TJ ET\n"
                                                                 "BT /F2 24 Tf 144 700 Td <01> Tj ET\n"
                                                                 "BT /F1 24 Tf 72 660 Td <0405> Tj ET\n"
                                                                 "BT /F2 24 Tf 120 660 Td <02> Tj ET\n"));
  const auto text = extract_pdf_text(pdf);
  ASSERT_THAT(text, testing::Succeeds());
  EXPECT_EQ(*text, "笑了笑😊。\n他说👍");
  EXPECT_EQ(*text, pdftotext_joined(pdf, folder / "emoji.txt"));
}

// Pages drawn as writers' exports draw them, each read as it shows, and as
// pdftotext reads it where that reads it so.
TEST_F(PdfText, ReadsWhatThePageShows) {
  struct Page {
    const char* what;
    std::vector<std::vector<std::string>> fonts;
    std::string content;
    std::string text;
    bool as_pdftotext;
  };
  const std::vector<Page> cases{
      {"an emoji whose glyph has no text but whose span has",
       {{"A", "B", ""}},
       "BT /F1 24 Tf 72 700 Td <0102> Tj /Span <</ActualText <FEFFD83DDE00>>> BDC <03> Tj EMC <0201> Tj ET\n",
       "AB😀BA", true},
      // pdftotext writes the glyph's code, a control character.
      {"a glyph without any text", {{"a", "b", ""}}, "BT /F1 24 Tf 72 700 Td <010302> Tj ET\n", "ab", false},
      {"an emoji drawn into a line's gap leaves room for a space at each side",
       {{"T", "w", "o", " ", "a", "n", "d"}, {"😀", "😢"}},
       "BT /F1 24 Tf 72 700 Td [<01020304> -3000 <050607>] TJ ET\nBT /F2 24 Tf 168 700 Td <0102> Tj ET\n",
       "Two 😀😢 and", false},
      {"a full-width mark's cell leaves no room for a space",
       {{"笑", "。"}, {"👨"}},
       "BT /F1 24 Tf 72 700 Td [<0102> -1000 <01>] TJ ET\nBT /F2 24 Tf 120 700 Td <01> Tj ET\n", "笑。👨笑", true},
      {"right-to-left letters come as the engine reads them, whole",
       {{"文", "ת", "ר", "ח", "י", "ש"}},
       "BT /F1 24 Tf 72 700 Td <010101> Tj ET\nBT /F1 24 Tf 264 700 Td <02> Tj -24 0 Td <03> Tj -24 0 Td <04> Tj "
       "-24 0 Td <05> Tj -24 0 Td <06> Tj ET\nBT /F1 24 Tf 312 700 Td <010101> Tj ET\n",
       "文文文 תרחיש 文文文", false},
  };
  for (const Page& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path pdf = write("page.pdf", testing::make_pdf_page(c.fonts, c.content));
    const auto text = extract_pdf_text(pdf);
    ASSERT_THAT(text, testing::Succeeds());
    EXPECT_EQ(*text, c.text);
    if (c.as_pdftotext) {
      EXPECT_EQ(*text, pdftotext_joined(pdf, folder / "page.txt"));
    }
  }
}

// A page drawn line by line, each line of pieces and each piece in one font
// at its own position (or column by column, from top to bottom); a piece's
// characters may be spaced apart, by adjustments between its glyphs as
// justification positions them, or each glyph placed on its own as
// letter-spaced type, also as pango places it: at a whole point, a space
// left blank, and the piece's first glyph followed by half the spacing.
class DrawnPage {
 public:
  struct Piece {
    int font;             // counting from 1
    std::string text;     // characters of that font
    double gap = 0;       // before the piece, of the type size
    double spacing = 0;   // after each character, of the type size
    bool letter_spaced = false;
    bool whole_points = false;  // of letter-spaced type
  };

  explicit DrawnPage(std::vector<std::vector<std::string>> fonts, testing::FontCell cell = {})
      : fonts_(std::move(fonts)), cell_(cell) {}

  void line(double size, const std::vector<Piece>& pieces) {
    line_at(72, y_, size, pieces);
    y_ -= 2 * size;
  }

  // A line apart from the others, as a page number in the footer.
  void line_at(double x, double y, double size, const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
      x += piece.gap * size;
      const std::string font = "/F" + std::to_string(piece.font) + " " + std::to_string(size) + " Tf ";
      const auto at = [&](double left) { return "1 0 0 1 " + std::to_string(left) + " " + std::to_string(y) + " Tm "; };
      content_ += "BT " + font + (piece.letter_spaced ? "" : at(x) + "[");
      bool first = true;
      for (const Glyph& glyph : glyphs_of(piece.font, piece.text)) {
        const double spacing = piece.whole_points && first ? piece.spacing / 2 : piece.spacing;
        const double advance = glyph.width + spacing;
        first = false;
        if (piece.whole_points) {
          if (!glyph.blank) content_ += at(std::round(x)) + "<" + glyph.code + "> Tj ";
        } else if (piece.letter_spaced) {
          content_ += at(x) + "<" + glyph.code + "> Tj ";
        } else {
          content_ += "<" + glyph.code + "> " + std::to_string(-piece.spacing * 1000) + " ";
        }
        x += advance * size;
      }
      content_ += piece.letter_spaced ? "ET\n" : "] TJ ET\n";
    }
  }

  // A column of font 1's characters set from top to bottom, from (x, y), as
  // a page set so draws it: a space of either width left blank, and the
  // marks of Western text turned on their side, drawn down from the top of
  // their place.
  void column_at(double x, double y, double size, std::string_view text) {
    content_ += "BT /F1 " + std::to_string(size) + " Tf ";
    for (const Glyph& glyph : glyphs_of(1, text)) {
      const std::string matrix = glyph.turned ? "0 -1 1 0 " : "1 0 0 1 ";
      const double origin = glyph.turned ? y + size : y;
      if (!glyph.blank) {
        content_ += matrix + std::to_string(x) + " " + std::to_string(origin) + " Tm <" + glyph.code + "> Tj ";
      }
      y -= glyph.width * size;
    }
    content_ += "ET\n";
  }

  [[nodiscard]] std::string pdf(std::string_view page_entries = "") const {
    return testing::make_pdf_page(fonts_, content_, cell_, page_entries);
  }

 private:
  struct Glyph {
    std::string code;  // two hexadecimal digits
    double width;      // of the type size
    bool blank;        // a space
    bool turned;       // a mark of Western text
  };

  // The glyphs of `text` in a font: each character's place in its list.
  std::vector<Glyph> glyphs_of(int font, std::string_view text) const {
    const std::vector<std::string>& glyphs = fonts_[static_cast<std::size_t>(font - 1)];
    std::vector<Glyph> codes;
    for (std::size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const std::string_view character = text.substr(i, length);
      const auto found = std::ranges::find(glyphs, character);
      EXPECT_NE(found, glyphs.end()) << character << " is not in font " << font;
      char code[3];
      std::snprintf(code, sizeof code, "%02X", static_cast<unsigned>(found - glyphs.begin() + 1));
      const bool western_mark = character == "\u201C" || character == "\u201D" || character == "\u00B7";
      codes.push_back({code, character == " " ? 0.25 : 1, character == " " || character == "\u3000", western_mark});
      i += length;
    }
    return codes;
  }

  std::vector<std::vector<std::string>> fonts_;
  testing::FontCell cell_;
  std::string content_;
  double y_ = 740;
};

// A writer's export puts a small gap between Chinese and a Latin letter or
// digit and draws no space there; a space it draws stays, and so do the
// spaces between Latin words, drawn or only left as gaps.
TEST_F(PdfText, JoinsHanAndLatinWhereNoSpaceIsDrawn) {
  // Each piece in its own font at its own position, as such an export draws
  // a line: /F1 Chinese and a drawn space, /F2 Latin letters and digits.
  DrawnPage page({{"第", "章", "风", "起", "回", "归", "来", "共", "人", "同", "行", "，", "他", "们", "用", "写", "作",
                   "全", "书", "万", "字", " "},
                  {"1", "2", "3", "0", "L", "i", "n", "u", "x", "R", "a", "f", "e", "l", "o", "s", "r", " "}});
  constexpr double size = 24;
  constexpr double autospace = 0.25;
  page.line(size, {{1, "第"}, {2, "1", autospace}, {1, "章 风", autospace}, {1, "起"}});
  page.line(size, {{1, "第"}, {2, "12", autospace}, {1, "回 归来", autospace}});
  page.line(size, {{1, "共"}, {2, "3", autospace}, {1, "人同行，他们用", autospace}, {2, "Linux", autospace},
                   {1, "写作", autospace}});
  page.line(size, {{1, "全书共"}, {2, "100", autospace}, {1, "万字", autospace}});
  page.line(size, {{1, "用 "}, {2, "Linux"}, {1, " 写作"}});
  page.line(size, {{2, "Rain fell"}, {2, "on", 0.3}, {2, "21", 0.3}, {2, "roofs", 0.3}});
  const fs::path pdf = write("mixed.pdf", page.pdf());
  const auto text = extract_pdf_text(pdf);
  ASSERT_THAT(text, testing::Succeeds());
  EXPECT_EQ(*text,
            "第1章 风起\n第12回 归来\n共3人同行，他们用Linux写作\n全书共100万字\n用 Linux 写作\n"
            "Rain fell on 21 roofs");
}

// A justified line stretched between every two characters, and a heading
// whose letters are spaced, come in without the spaces the engine makes up
// for their spacing; a space the page draws stays. A line set tight keeps
// today's rule, as does a table of contents' wide gap before the page.
TEST_F(PdfText, JoinsTheCharactersOfAStretchedOrLetterSpacedLine) {
  DrawnPage page({{"里", "面", "只", "有", "短", "的", "。", "老", "陈", "说", "这", "台", "不", "错", "第", "7", "章",
                   " ", "风", "起", "他", "用", "写", "作", "，", "共", "人", "年", "月", "买", "了", "1", "2",
                   "死", "薄", "船", "发", "亮", "部", "味"},
                  {"T", "h", "i", "n", "k", "P", "a", "d", "L", "u", "x", "3", "2", "0", "4", "5", "1", "e", "o",
                   " ", "H", "r", "y", "t"}});
  // Wide enough for the engine to make up spaces in a line of these glyphs.
  constexpr double stretch = 0.2;
  constexpr double autospace = 0.25;
  page.line(12, {{1, "里面只有短的。老陈说这台", 0, stretch},
                 {2, "ThinkPad", autospace},
                 {1, "不错", autospace + stretch, stretch}});
  page.line(12, {{1, "老陈说这台", 0, stretch},
                 {2, "iPhone", autospace},
                 {2, "15", 0.3},
                 {1, "不错", autospace + stretch, stretch}});
  page.line(16, {{1, "第7章 风起", 0, 6.0 / 16, true}});
  page.line(16, {{1, "第12章 风起", 0, 10.0 / 16, true}});
  page.line(12, {{1, "他用"},
                 {2, "Linux", autospace},
                 {1, "写作，共", autospace},
                 {2, "3", autospace},
                 {1, "人，", autospace},
                 {2, "2024", 0},
                 {1, "年", autospace},
                 {2, "5", autospace},
                 {1, "月买了", autospace},
                 {2, "iPhone 15", autospace}});
  page.line(12, {{1, "第"}, {1, "1", autospace}, {1, "章 风起", autospace}, {1, "12", 20}});
  // A line stretched at its Chinese characters only, around a title whose
  // letters, set tight, outnumber them; the stretch also comes between the
  // title and the Chinese after it.
  page.line(12, {{1, "死薄船发", 0, 1.5 * stretch}, {2, "Harry Potter and the", autospace}});
  page.line(12, {{2, "Harry Potter and the"}, {1, "亮只部味", autospace + 1.5 * stretch, 1.5 * stretch}});
  const fs::path pdf = write("spaced.pdf", page.pdf());
  const auto text = extract_pdf_text(pdf);
  ASSERT_THAT(text, testing::Succeeds());
  EXPECT_EQ(*text,
            "里面只有短的。老陈说这台ThinkPad不错\n老陈说这台iPhone 15不错\n第7章 风起\n第12章 风起\n他用Linux写作，共3人，2024年5月买了iPhone 15\n"
            "第1章 风起 12\n死薄船发Harry Potter and the\nHarry Potter and the亮只部味");
}

// Each character of `texts` once, in the order met: the texts of a font.
std::vector<std::string> font_of(const std::vector<std::string>& texts) {
  std::vector<std::string> font;
  for (const std::string& text : texts) {
    for (std::size_t offset = 0; offset < text.size();) {
      std::string character;
      text::append_utf8(character, text::next_code_point(text, offset));
      if (std::ranges::find(font, character) == font.end()) font.push_back(std::move(character));
    }
  }
  return font;
}

bool is_latin_letter_or_digit(char32_t c) { return c < 0x80 && std::isalnum(static_cast<int>(c)) != 0; }
bool is_han(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

enum class Spaces { drawn, blank };

// `text` (of one font) as a writer's export sets it with its letters spaced
// by `spacing` (of the type size): every character followed by the
// spacing, a space drawn as the font's or left blank (a third of the type
// size, the spacing after it too), and between a Han character and a Latin
// letter or digit the gap the export leaves there, a fifth of the type
// size, each run of one script drawn apart.
std::vector<DrawnPage::Piece> as_exported(std::string_view text, double spacing, Spaces spaces = Spaces::drawn) {
  constexpr double autospace = 0.2;
  constexpr double blank_space = 0.34;
  std::vector<DrawnPage::Piece> pieces;
  char32_t previous = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t start = offset;
    const char32_t c = text::next_code_point(text, offset);
    const bool script_changes =
        (is_han(previous) && is_latin_letter_or_digit(c)) || (is_latin_letter_or_digit(previous) && is_han(c));
    previous = c;
    if (c == U' ' && spaces == Spaces::blank) {
      pieces.push_back({1, "", blank_space + spacing, spacing});
      continue;
    }
    if (pieces.empty() || script_changes) pieces.push_back({1, "", script_changes ? autospace : 0, spacing});
    pieces.back().text += text.substr(start, offset - start);
  }
  return pieces;
}

// Headings and lines whose letters are spaced apart come in as typed,
// whatever the spacing: with the spaces typed in them and no others, beside
// punctuation of both widths too, so their chapter lines stay chapter
// lines. The engine makes up a space in every gap of a widely spaced line,
// also where a typed space was drawn; a full-width comma hanging past the
// margin after a gap gets none.
TEST_F(PdfText, ReadsLetterSpacedLinesAsTyped) {
  const std::vector<std::string> lines{"第2章 山雨",       "第12章 残局",      "第一章 风起",
                                       "第2章 山雨欲来",    "第3部 Chapter",    "他有ThinkPad X1和iPhone 15，共3人。",
                                       "长河落日·第一卷",   "第一章——风起",     "“长河”落日，‘好’",
                                       "Chapter 1: Night", "Hello, world",     "等一下…好吗",
                                       "（一）「二」《三》", "(OK) [1]",         "真的!? 是; 对"};
  std::vector<std::string> texts = lines;
  texts.emplace_back("他侧着身子");
  const std::vector<std::string> font = font_of(texts);
  std::string typed;
  for (const std::string& line : lines) typed += line + "\n";
  typed += "他侧着身子，";
  for (const double spacing : {0.0, 0.05, 0.1, 0.2, 0.3, 0.5}) {
    SCOPED_TRACE(spacing);
    DrawnPage page({font});
    for (const std::string& line : lines) page.line(10, as_exported(line, spacing));
    page.line(10, {{1, "他侧着身子", 0, spacing}, {1, "，", 0.17}});
    const auto text = extract_pdf_text(write("spaced.pdf", page.pdf()));
    ASSERT_THAT(text, testing::Succeeds());
    EXPECT_EQ(*text, typed);
  }
}

// `text` as TeX sets it, and as producers that place each word on its own
// do: its words drawn apart, each space left blank, every character
// followed by `spacing` (of the type size).
std::vector<DrawnPage::Piece> word_by_word(std::string_view text, double spacing) {
  constexpr double word_space = 1.0 / 3;
  std::vector<DrawnPage::Piece> pieces;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    pieces.push_back({1, std::string(text.substr(start, end - start)), pieces.empty() ? 0 : word_space, spacing});
    start = end + 1;
  }
  return pieces;
}

// Letters and digits spaced one by one between words that show the line's
// spacing keep their word spaces, the space beside Chinese going by the
// half-character rule; a line of single letters alone cannot tell a word
// space from letter spacing, and comes in joined.
TEST_F(PdfText, KeepsTheWordSpacesBetweenLettersAndDigitsSpacedOneByOne) {
  struct Line {
    std::string typed;
    double spacing;
    std::string text;
  };
  const std::vector<Line> cases{
      {"他按下了 1 2 3 4 5 6，门开了。", 0, "他按下了1 2 3 4 5 6，门开了。"},
      {"密码是 4 7 1 9。", 0, "密码是4 7 1 9。"},
      {"他按下了 1 2 3 4 5 6，门开了。", 0.2, "他按下了 1 2 3 4 5 6，门开了。"},
      {"Call 5 5 5 1 2 3 4 now", 0, "Call 5 5 5 1 2 3 4 now"},
      {"The code was 4 7 1 9, he said.", 0.2, "The code was 4 7 1 9, he said."},
      {"第12章", 0.5, "第12章"},
      {"密码 4 7 1 9", 0.25, "密码 4 7 1 9"},
      {"A B C D", 0, "ABCD"},
  };
  for (const Line& c : cases) {
    SCOPED_TRACE(c.typed + " spaced " + std::to_string(c.spacing));
    DrawnPage page({font_of({c.typed})});
    page.line(12, word_by_word(c.typed, c.spacing));
    const auto text = extract_pdf_text(write("words.pdf", page.pdf()));
    ASSERT_THAT(text, testing::Succeeds());
    EXPECT_EQ(*text, c.text);
  }
}

// Chapter lines and scene breaks come in as printed, so that the outline
// finds every chapter: a heading as a writer's export sets it, its digit
// in a Latin font a fifth of the type size from the Chinese, the space
// typed after the number left blank, also letter-spaced, the spacing
// coming after that space too; and scene breaks of marks alone, their
// spaces left blank, as TeX sets them and programs that place each glyph
// on their own do, also letter-spaced, none of them joined into a fence.
TEST_F(PdfText, ReadsChapterLinesAndSceneBreaksAsPrinted) {
  struct Line {
    std::string typed;
    std::vector<DrawnPage::Piece> pieces;
  };
  constexpr double autospace = 0.2;
  constexpr double blank_space = 0.34;
  constexpr double spacing = 0.25;
  const std::vector<Line> cases{
      {"第1章 雨夜", {{1, "第"}, {2, "1", autospace}, {1, "章", autospace}, {1, "雨夜", blank_space}}},
      {"第3章 风",
       {{1, "第", 0, spacing}, {2, "3", autospace, spacing}, {1, "章", autospace, spacing},
        {1, "风", blank_space + spacing, spacing}}},
      {"~ ~ ~ ~", word_by_word("~ ~ ~ ~", 0)},
      {"* * * * *", word_by_word("* * * * *", 0)},
      {"* * * * *", word_by_word("* * * * *", 0.3)},
  };
  for (const Line& c : cases) {
    SCOPED_TRACE(c.typed);
    DrawnPage page({{"第", "章", "雨", "夜", "风", "~", "*"}, {"1", "3"}});
    page.line(16, c.pieces);
    const auto text = extract_pdf_text(write("heading.pdf", page.pdf()));
    ASSERT_THAT(text, testing::Succeeds());
    EXPECT_EQ(*text, c.typed);
  }
}

// Chapter titles of one character keep the space typed before them, left
// blank as a writer's export leaves it, beside titles of two, which show
// that it is no spacing of their own, on an ordinary page and on one whose
// letters are spaced (as at 2 points to type of 16).
TEST_F(PdfText, KeepsTheSpaceBeforeATitleOfOneCharacter) {
  const std::vector<std::string> lines{"第1章 雨夜", "第3章 夜色", "第4章 雨", "第12章 风", "第7章 归"};
  std::string typed;
  for (const std::string& line : lines) typed += (typed.empty() ? "" : "\n") + line;
  for (const double spacing : {0.0, 0.125, 0.25}) {
    SCOPED_TRACE(spacing);
    DrawnPage page({font_of(lines)});
    for (const std::string& line : lines) page.line(16, as_exported(line, spacing, Spaces::blank));
    const auto text = extract_pdf_text(write("titles.pdf", page.pdf()));
    ASSERT_THAT(text, testing::Succeeds());
    EXPECT_EQ(*text, typed);
  }
}

// Lines of marks alone, and marks set apart beside a word, come in as
// typed, their spaces left blank, among Chinese lines set tight or with
// their letters spaced (2 and 3 points to type of 12), as a writer's export
// sets them and as pango does, at whole points: a gap no wider than the
// spacing of the page's Chinese lines is no space, a wider one is. One of
// those lines is stretched further, as justification spreads a line, and
// pango's first gap of a line, half the spacing, leaves 走吧 of the last
// line the widest gap of its line.
TEST_F(PdfText, ReadsLinesOfMarksAsTyped) {
  const std::string stretched = "雨还在下，街上的灯一盏一盏地亮了起来，";
  const std::vector<std::string> lines{"他看着她，很久没有说话。", "“……”", "“！”", "“？？？”", "“——”", "……", "——",
                                       "！！！", "* * *", "~ ~ ~", "～ ～ ～", "◇ ◇ ◇", "* * * 完 * * *", "她也没有说话。",
                                       stretched, "“走吧。”"};
  std::string typed;
  for (const std::string& line : lines) typed += (typed.empty() ? "" : "\n") + line;
  constexpr double size = 12;
  constexpr double stretch = 0.3;
  for (const double points : {0, 2, 3}) {
    for (const bool whole_points : {false, true}) {
      SCOPED_TRACE(std::to_string(points) + (whole_points ? " points, as pango sets it" : " points"));
      DrawnPage page({font_of(lines)});
      for (const std::string& line : lines) {
        const double spacing = points / size + (line == stretched ? stretch : 0);
        if (whole_points) {
          page.line(size, {{.font = 1, .text = line, .spacing = spacing, .letter_spaced = true, .whole_points = true}});
        } else {
          page.line(size, as_exported(line, spacing, Spaces::blank));
        }
      }
      const auto text = extract_pdf_text(write("marks.pdf", page.pdf()));
      ASSERT_THAT(text, testing::Succeeds());
      EXPECT_EQ(*text, typed);
    }
  }
}

// English letter-spaced as pango sets it, each glyph at a whole point, so
// that its gaps stray from the spacing by up to half a point either way, a
// line's first gap narrower by half the spacing, and each space left
// blank: the lines keep their words and typed spaces, with none before a
// colon, comma or full stop, and the Chinese lines stay as printed. The
// type's size puts its glyphs' ends between whole points.
TEST_F(PdfText, ReadsEnglishLetterSpacedToWholePointsAsTyped) {
  const std::vector<std::string> lines{"Chapter 1: Night", "Hello, world and friends", "The Old Man and the Sea.",
                                       "长河落日·第一卷", "“长河”落日"};
  const std::vector<std::string> font = font_of(lines);
  constexpr double size = 10.4;
  std::string typed;
  for (const std::string& line : lines) typed += (typed.empty() ? "" : "\n") + line;
  for (const double points : {1, 2, 3, 4, 6, 8}) {
    SCOPED_TRACE(points);
    DrawnPage page({font});
    for (const std::string& line : lines) {
      page.line(size,
                {{.font = 1, .text = line, .spacing = points / size, .letter_spaced = true, .whole_points = true}});
    }
    const auto text = extract_pdf_text(write("pango.pdf", page.pdf()));
    ASSERT_THAT(text, testing::Succeeds());
    EXPECT_EQ(*text, typed);
  }
}

// The engine's own reading of a page can join a run of its lines with
// spaces, or split one after its first character, as it does when a page
// number is drawn in the footer after thirty short lines; every printed
// line comes in as its own line all the same. A page set from top to
// bottom keeps the engine's lines, one a column, also where the columns
// start at one height.
TEST_F(PdfText, ReadsEveryPrintedLineAsALine) {
  const std::vector<std::string> names{"风起", "山雨", "残局", "归来", "夜行", "江湖", "孤城", "故人", "长亭", "烽火",
                                       "雪落", "寒鸦", "春归", "星河", "旧梦", "远山", "白露", "惊雷", "归途", "渡口",
                                       "落日", "断桥", "秋声", "灯火", "长街", "暮色", "乱云", "潮生", "孤舟", "江心"};
  std::vector<std::string> texts{"第章 0123456789"};
  texts.insert(texts.end(), names.begin(), names.end());
  DrawnPage list({font_of(texts)});
  std::string listed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    list.line(12, {{1, "第"}, {1, number, 0.2}, {1, "章 " + names[i], 0.2}});
    listed += "第" + number + "章 " + names[i] + "\n";
  }
  list.line_at(300, 20, 12, {{1, "1"}});
  const auto text = extract_pdf_text(write("list.pdf", list.pdf()));
  ASSERT_THAT(text, testing::Succeeds());
  EXPECT_EQ(*text, listed + "1");

  const std::vector<std::string> columns{"第一章", "雨是从傍晚开始下的", "起初只是细细的几点", "落在青石板上"};
  DrawnPage vertical_page({font_of(columns)});
  for (std::size_t i = 0; i < columns.size(); ++i) vertical_page.column_at(400 - 20 * static_cast<double>(i), 700, 12, columns[i]);
  const auto vertical = extract_pdf_text(write("vertical.pdf", vertical_page.pdf()));
  ASSERT_THAT(vertical, testing::Succeeds());
  EXPECT_EQ(*vertical, "第一章\n雨是从傍晚开始下的\n起初只是细细的几点\n落在青石板上");
}

// Lines set close, at a pitch of an em or more, in fonts that record cells
// 1.45 em tall as Chinese fonts do, so that the cells of neighbouring lines
// overlap by up to a third: each comes in as a line of its own, and its
// chapter lines stay chapter lines.
TEST_F(PdfText, KeepsLinesSetCloseApart) {
  struct Line {
    double size;
    double pitch;  // from the baseline above
    std::string text;
  };
  struct Page {
    const char* what;
    std::vector<Line> lines;
  };
  const std::vector<std::string> body{"第九章 回声", "林远在水文站里待了一个下午。", "每一张纸上的字迹都不一样。",
                                      "第十章 对岸"};
  const auto at_pitch = [&](double size, double pitch) {
    std::vector<Line> lines;
    for (const std::string& text : body) lines.push_back({size, pitch, text});
    return lines;
  };
  const std::vector<Page> cases{
      {"one size at a pitch of 1.0 em", at_pitch(12, 12)},
      {"one size at a pitch of 1.05 em", at_pitch(12, 12.6)},
      {"a heading of 24 points 14 points above text of 12",
       {{24, 0, body[0]}, {12, 14, body[1]}, {12, 14, body[2]}, {24, 28, body[3]}, {12, 14, body[1]}}},
  };
  const std::vector<std::string> font = font_of(body);
  for (const Page& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage page({font}, {.descent = 288, .ascent = 1160});
    double y = 700;
    std::string typed;
    for (const Line& line : c.lines) {
      y -= line.pitch;
      page.line_at(72, y, line.size, {{1, line.text}});
      typed += (typed.empty() ? "" : "\n") + line.text;
    }
    const auto text = extract_pdf_text(write("close.pdf", page.pdf()));
    ASSERT_THAT(text, testing::Succeeds());
    EXPECT_EQ(*text, typed);
  }
}

// A page set from top to bottom: a gap a column leaves blank, an em wide
// for an ideographic space or a quarter for a word space, comes in as a
// space, and the space the engine makes up after a mark turned on its side
// goes where the column shows none.
// Fonts that record cells 1.43 em tall, as pango and cairo set Chinese,
// make the cells of neighbours down a column overlap; their gaps are
// measured from em to em all the same.
TEST_F(PdfText, ReadsTheGapsOfAVerticalPage) {
  const std::vector<std::string> columns{"第七章　渡口", "第八章 夜雾", "“船什么时候开？”他问。", "第九章·回声",
                                         "雨是从傍晚开始下的", "第8章 夜雾", "说：“你来晚了"};
  for (const testing::FontCell cell : {testing::FontCell{}, testing::FontCell{.descent = 288, .ascent = 1143}}) {
    SCOPED_TRACE(cell.ascent);
    DrawnPage page({font_of(columns)}, cell);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      page.column_at(400 - 20 * static_cast<double>(i), 700, 12, columns[i]);
    }
    const auto text = extract_pdf_text(write("vertical.pdf", page.pdf()));
    ASSERT_THAT(text, testing::Succeeds());
    EXPECT_EQ(*text,
              "第七章 渡口\n第八章 夜雾\n“船什么时候开？”他问。\n第九章·回声\n雨是从傍晚开始下的\n第8章 夜雾\n"
              "说：“你来晚了");
  }
}

// A page turned by /Rotate, as a viewer saves a page turned to landscape,
// comes in whole, its lines as on the page unturned; a crop box that does
// not start at the page's corner cuts only what lies beyond it, below it
// or at its left, as a note in a margin cut away. The lines reach the
// page's top and right, and are drawn in pieces, which the engine reads
// backwards on a page turned half round.
TEST_F(PdfText, ReadsATurnedOrCroppedPageAsItStandsUpright) {
  struct Line {
    double x;
    double y;
    double size;
    std::string text;
    bool within_crop_box = true;
  };
  const std::vector<Line> lines{{72, 770, 12, "长河落日·第一卷"},
                                {72, 730, 16, "第1章 风起"},
                                {100, 690, 22, "他手里拿着一部iPhone 15，屏幕亮着"},
                                {72, 400, 12, "那是2026年3月15日的早晨"},
                                {12, 300, 10, "边注", false},
                                {300, 60, 10, "3"},
                                {72, 30, 10, "裁在框外", false}};
  std::vector<std::string> texts;
  for (const Line& line : lines) texts.push_back(line.text);
  DrawnPage page({font_of(texts)});
  std::string whole;
  std::string within_crop_box;
  for (const Line& line : lines) {
    page.line_at(line.x, line.y, line.size, as_exported(line.text, 0));
    whole += (whole.empty() ? "" : "\n") + line.text;
    if (line.within_crop_box) within_crop_box += (within_crop_box.empty() ? "" : "\n") + line.text;
  }
  constexpr std::string_view crop_box = "/CropBox [60 50 560 780]";
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", whole},
      {"/Rotate 90", whole},
      {"/Rotate 180", whole},
      {"/Rotate 270", whole},
      {std::string(crop_box), within_crop_box},
      {"/Rotate 90 " + std::string(crop_box), within_crop_box},
  };
  for (const auto& [entries, typed] : cases) {
    SCOPED_TRACE(entries);
    const auto text = extract_pdf_text(write("turned.pdf", page.pdf(entries)));
    ASSERT_THAT(text, testing::Succeeds());
    EXPECT_EQ(*text, typed);
  }
}

TEST_F(PdfText, AnswersEachFailureWithItsCode) {
  EXPECT_THAT(extract_pdf_text(write("notes.pdf", "just some text, no PDF at all\n")), FailsWith("PDF_READ"));
  EXPECT_THAT(extract_pdf_text(folder / "missing.pdf"), FailsWith("PDF_READ"));
  EXPECT_THAT(extract_pdf_text(folder.path()), FailsWith("PDF_READ"));
  EXPECT_THAT(extract_pdf_text(locked()), FailsWith("PDF_LOCKED"));
  EXPECT_THAT(extract_pdf_text(write("scan.pdf", make_pdf({{{}, true}, {{}, true}}))), FailsWith("PDF_NO_TEXT"));
  EXPECT_THAT(extract_pdf_text(write("none.pdf", make_pdf({}))), FailsWith("PDF_NO_TEXT"));
}

// Every failure is read together with the engine's last error, so a locked
// file and a damaged one read at once never swap their answers.
TEST_F(PdfText, ConcurrentExtractionsKeepTheirOwnAnswers) {
  const fs::path locked_pdf = locked();
  const fs::path damaged = write("damaged.pdf", "%PDF-1.4\nnothing else\n");
  const fs::path good = write("good.pdf", make_pdf({{{"Fine"}}}));
  std::vector<std::thread> threads;
  std::atomic<int> wrong = 0;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) {
        const auto expected = t % 3 == 0 ? "PDF_LOCKED" : t % 3 == 1 ? "PDF_READ" : "Fine";
        const auto text = extract_pdf_text(t % 3 == 0 ? locked_pdf : t % 3 == 1 ? damaged : good);
        if ((text ? *text : text.error()) != expected) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace penwick::search
