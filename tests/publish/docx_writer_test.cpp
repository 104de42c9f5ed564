/*
 * Checks the .docx package that write_docx builds, comparing the exact XML of the document part
 * against strings built from small helpers. body_opener, run and body_paragraph rebuild the markup
 * expected for plain manuscript lines. package calls write_docx, and body_of cuts the paragraphs
 * out of the document part. The tests then cover empty text, manuscript line styles, title starts,
 * style bands, page size, and whether the fixed parts and Pandoc agree on the result.
 */
#include "publish/docx_writer.hpp"

#include <gtest/gtest.h>

#include "support/package_files.hpp"
#include "publish/docx_parts.hpp"
#include "word_layout/page_metrics.hpp"

namespace penwick::publish {
namespace {

using testing::PackageFile;

using model::Band;
using model::StyleKind;

// The paragraph properties every default body line is expected to carry. A styled case replaces
// this prefix and does not add to it.
const std::string body_opener =
    R"(<w:p><w:pPr><w:spacing w:after="0" w:line="537" w:lineRule="exact"/><w:jc w:val="left"/></w:pPr>)";
const std::string body_size = R"(<w:sz w:val="29"/>)";

// Builds one expected run. Every run carries the same font pair first, then the given size, bold
// or italic markers, then the text in a whitespace-preserving w:t. The properties are spliced in
// as written, so their order must match what the writer emits.
std::string run(std::string_view properties, std::string_view text) {
  return R"(<w:r><w:rPr><w:rFonts w:ascii="PingFang SC" w:eastAsia="PingFang SC"/>)" + std::string(properties) +
         R"(</w:rPr><w:t xml:space="preserve">)" + std::string(text) + "</w:t></w:r>";
}

std::string body_paragraph(std::string_view text) { return body_opener + run(body_size, text) + "</w:p>"; }

// A failed write is reported through EXPECT_TRUE with the writer's error, and the test goes on
// with an empty string. The package parse and any later compare then fail, so the test reports an
// error and does not crash.
std::string package(std::string_view text, const model::Styles& styles = {},
                    const std::vector<std::size_t>& titles = {}, const model::WordStyle& style = {}) {
  auto bytes = write_docx(text, style, styles, titles);
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.value_or("");
}

// The paragraphs of the document part, between the body's start and the
// section properties.
std::string body_of(std::string_view text, const model::Styles& styles = {},
                    const std::vector<std::size_t>& titles = {}) {
  const std::string document = PackageFile(package(text, styles, titles)).part("word/document.xml");
  // The 8 skips the "<w:body>" tag itself. The slice ends at the first <w:sectPr>, so the section
  // properties are left out.
  const std::size_t begin = document.find("<w:body>") + 8;
  return document.substr(begin, document.find("<w:sectPr>") - begin);
}

// Empty text still yields one empty body paragraph followed by the default page size and margins.
TEST(WriteDocx, EmptyTextIsOneBodyParagraphOnAnA4Page) {
  const PackageFile file(package(""));
  ASSERT_TRUE(file.passes_unzip_test());
  const std::string header = R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w=")" +
                             std::string(main_namespace) + R"("><w:body>)";
  // Pins the length of the fixed prefix, so a change in the namespace string or declaration shows
  // up here first.
  EXPECT_EQ(header.size(), 129u);
  EXPECT_EQ(file.part("word/document.xml"),
            header + body_opener + "</w:p>" +
                R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
                R"(<w:pgMar w:top="960" w:right="553" w:bottom="960" w:left="553"/></w:sectPr></w:body></w:document>)");
}

TEST(WriteDocx, LinesBecomeParagraphsByTheirManuscriptStyle) {
  const std::string heading2 =
      R"(<w:p><w:pPr><w:pStyle w:val="Heading2"/><w:spacing w:after="0" w:line="629" w:lineRule="exact"/>)"
      R"(<w:jc w:val="left"/></w:pPr>)";
  const std::string rule =
      R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="888888"/></w:pBdr></w:pPr></w:p>)";
  // Pins the length of the horizontal-rule paragraph, which has no runs and no spacing or
  // alignment.
  EXPECT_EQ(rule.size(), 107u);
  struct Case {
    std::string text;
    std::string body;
  };
  // Each case runs through one rule of the line styles. A heading keeps an inline "#" as text.
  // Emphasis splits a line into runs, and under a heading each run gets the heading's bold and
  // size. "***" becomes a rule. Fenced code lines stay literal, markers included. A trailing
  // newline adds an empty paragraph. In the last case &, <, > and the double quote are escaped and
  // the apostrophe is kept, while the form feed, the NUL and the bytes before the comma are
  // dropped.
  const Case cases[] = {
      {"## Chapter #", heading2 + run(R"(<w:b/><w:sz w:val="34"/>)", "Chapter #") + "</w:p>"},
      {"## **a** *b*", heading2 + run(R"(<w:b/><w:sz w:val="34"/>)", "a") + run(R"(<w:b/><w:sz w:val="34"/>)", " ") +
                           run(R"(<w:b/><w:i/><w:sz w:val="34"/>)", "b") + "</w:p>"},
      {"a **b** *c*", body_opener + run(body_size, "a ") + run("<w:b/>" + body_size, "b") + run(body_size, " ") +
                          run("<w:i/>" + body_size, "c") + "</w:p>"},
      {"***", rule},
      {"```\n**x**\n```", body_paragraph("```") + body_paragraph("**x**") + body_paragraph("```")},
      {"x\n", body_paragraph("x") + body_opener + "</w:p>"},
      {std::string("<&>\"'\f") + '\0' + "\xEF\xBF\xBE\xEF\xBF\xBF，", body_paragraph("&lt;&amp;&gt;&quot;'，")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(body_of(c.text), c.body);
  }
}

TEST(WriteDocx, TitleStartsMakeTitleParagraphsOverHeadingsAndRules) {
  const std::string title_opener =
      R"(<w:p><w:pPr><w:pStyle w:val="Title"/><w:spacing w:after="318" w:line="716" w:lineRule="exact"/>)"
      R"(<w:jc w:val="left"/></w:pPr>)";
  const std::string title_size = R"(<w:b/><w:sz w:val="53"/>)";
  // The title offsets are line starts in the text. 0 is "# Book" and 7 is "---", since "# Book\n"
  // is 7 bytes. Both lines become Title paragraphs and lose their heading and rule meaning. 12
  // falls inside "body", which starts at 11, so that line stays a body paragraph.
  EXPECT_EQ(body_of("# Book\n---\nbody", {}, {0, 7, 12}),
            title_opener + run(title_size, "Book") + "</w:p>" + title_opener + run(title_size, "---") + "</w:p>" +
                body_paragraph("body"));

  const auto style_count = [](const std::vector<std::size_t>& titles) {
    const std::string styles = PackageFile(package("x", {}, titles)).part("word/styles.xml");
    std::size_t count = 0;
    for (std::size_t at = styles.find("<w:style "); at != std::string::npos; at = styles.find("<w:style ", at + 1)) {
      ++count;
    }
    return count;
  };
  // Any title start adds one style definition to styles.xml, which takes the count from 7 to 8.
  EXPECT_EQ(style_count({}), 7u);
  EXPECT_EQ(style_count({0}), 8u);
}

TEST(WriteDocx, BandsOverrideParagraphsAndSizesCutRuns) {
  const auto full = [](std::string_view spacing, std::string_view indent, std::string_view jc) {
    return "<w:p><w:pPr><w:spacing w:after=\"0\" " + std::string(spacing) + "/><w:ind " + std::string(indent) +
           "/><w:jc w:val=\"" + std::string(jc) + "\"/></w:pPr>";
  };
  const std::string exact = R"(w:line="537" w:lineRule="exact")";
  const std::string flush = R"(w:firstLine="0" w:left="0" w:right="0")";
  struct Case {
    std::string_view name;
    std::string text;
    model::Styles styles;
    std::string body;
  };
  // A size band over offsets 0 to 2 of "abcd" splits the line into two runs. Only "ab" gets the
  // band's size, and the paragraph switches to auto line spacing. The alignment band covers only
  // the newline at offset 2, yet it still right-aligns the whole first line. Width and indent
  // bands fill w:ind. A rule ignores a size band.
  const Case cases[] = {
      {"a size band over half a run", "abcd", {{StyleKind::size, {Band{0, 2, 30}}}},
       full(R"(w:line="444" w:lineRule="auto")", flush, "left") + run(R"(<w:sz w:val="45"/>)", "ab") +
           run(body_size, "cd") + "</w:p>"},
      {"an alignment band over the line end only", "ab\ncd", {{StyleKind::align, {Band{2, 3, 2}}}},
       full(exact, flush, "right") + run(body_size, "ab") + "</w:p>" + body_paragraph("cd")},
      {"width and indent bands", "ab", {{StyleKind::width, {Band{0, 2, 500}}}, {StyleKind::indent, {Band{0, 2, 2}}}},
       full(exact, R"(w:firstLine="580" w:left="1650" w:right="1650")", "left") + run(body_size, "ab") + "</w:p>"},
      {"a rule under a band", "***", {{StyleKind::size, {Band{0, 3, 30}}}},
       R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="888888"/></w:pBdr></w:pPr></w:p>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(body_of(c.text, c.styles), c.body);
  }
}

// A wider text width scales the page size and changes the side margins, while the top and bottom
// margins stay the same.
TEST(WriteDocx, PageFollowsTheTextWidth) {
  model::WordStyle wide;
  wide.width = 1040;
  const std::string document = PackageFile(package("x", {}, {}, wide)).part("word/document.xml");
  EXPECT_TRUE(document.ends_with(R"(<w:sectPr><w:pgSz w:w="16560" w:h="23420"/>)"
                                 R"(<w:pgMar w:top="960" w:right="480" w:bottom="960" w:left="480"/>)"
                                 R"(</w:sectPr></w:body></w:document>)"))
      << document;
}

// The fixed package parts are pinned by length, and the relationships part is pinned to
// document_relationships_part. Pandoc's plain-text output shows that headings, emphasis and rules
// read back as text, with the markers gone.
TEST(WriteDocx, FixedPartsAreExactAndPandocReadsTheDocument) {
  const PackageFile file(package("# 第一章\n正文**重点**与*强调*。\n---\n风起"));
  ASSERT_TRUE(file.passes_unzip_test());
  EXPECT_EQ(file.part("[Content_Types].xml").size(), 501u);
  EXPECT_EQ(file.part("_rels/.rels").size(), 242u);
  EXPECT_EQ(file.part("word/_rels/document.xml.rels").size(), 229u);
  EXPECT_EQ(file.part("word/_rels/document.xml.rels"), document_relationships_part());
  EXPECT_EQ(std::string(R"(<w:styles xmlns:w=")") + std::string(main_namespace) + R"(">)",
            file.part("word/styles.xml").substr(0, 81));
  const std::string plain = file.pandoc_plain();
  EXPECT_NE(plain.find("第一章"), std::string::npos) << plain;
  EXPECT_NE(plain.find("正文重点与强调。"), std::string::npos) << plain;
  EXPECT_NE(plain.find("风起"), std::string::npos) << plain;
}

}  // namespace
}  // namespace penwick::publish
