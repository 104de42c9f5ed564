#include "publish/docx_reader.hpp"

#include "publish/docx_writer.hpp"
#include "publish/zip_reader.hpp"
#include "support/test_support.hpp"
#include "support/zip_builder.hpp"
#include "text/utf8.hpp"

namespace penwick::publish {
namespace {

using testing::FailsStartingWith;
using testing::FailsWith;
using testing::word_container;

std::string styled_paragraph(std::string_view style, std::string_view runs) {
  return R"(<w:p><w:pPr><w:pStyle w:val=")" + std::string(style) + R"("/></w:pPr>)" + std::string(runs) + "</w:p>";
}

std::string text_run(std::string_view text, std::string_view properties = "") {
  return "<w:r><w:rPr>" + std::string(properties) + "</w:rPr><w:t xml:space=\"preserve\">" + std::string(text) +
         "</w:t></w:r>";
}

std::string plain_paragraph(std::string_view runs) { return "<w:p>" + std::string(runs) + "</w:p>"; }

std::string style_definition(std::string_view id, std::string_view inside) {
  return R"(<w:style w:type="paragraph" w:styleId=")" + std::string(id) + R"(">)" + std::string(inside) +
         "</w:style>";
}

TEST(StyleHeadingLevel, ReadsHeadingNamesInEitherLanguage) {
  const std::pair<const char*, int> cases[] = {
      {"heading 1", 1}, {"Heading2", 2}, {"heading_2", 2}, {"HEADING +03", 3}, {"标题 3", 3}, {"标题6", 6},
      {"Heading", 0},   {"Heading 7", 0}, {"heading 0", 0}, {"heading -1", 0}, {"heading 1a", 0}, {"Title", 0},
      {"heading ++1", 0}, {"heading 0004", 4}, {"heading 99999999999999999999", 0}, {"", 0}};
  for (const auto& [name, level] : cases) EXPECT_EQ(style_heading_level(name), level) << name;
}

struct Conversion {
  const char* what;
  std::string body;
  std::optional<std::string> styles;
  std::string markdown;
};

TEST(DocxReader, ConvertsParagraphsToMarkdownLines) {
  const std::string heading_styles = style_definition("Title1", R"(<w:name w:val="heading 1"/>)") +
                                     style_definition("Deep", R"(<w:name w:val="Heading 7"/>)") +
                                     style_definition("Outline6", R"(<w:name w:val="Body"/><w:outlineLvl w:val="6"/>)") +
                                     style_definition("Outline2", R"(<w:outlineLvl w:val="2"/>)") +
                                     style_definition("Later", R"(<w:outlineLvl w:val="1"/><w:name w:val="标题 3"/>)") +
                                     style_definition("Heading2", R"(<w:name w:val="Normal"/>)");
  const std::vector<Conversion> cases{
      {"heading by style name", styled_paragraph("Title1", text_run("Title")) + plain_paragraph(text_run("A sentence.")), heading_styles,
       "# Title\nA sentence."},
      {"heading by style id without styles", styled_paragraph("Heading2", text_run("Two")), std::nullopt, "## Two"},
      {"style id missing from the styles", styled_paragraph("heading3", text_run("Three")), heading_styles, "### Three"},
      {"an id whose style is no heading still passes the name rule", styled_paragraph("Heading2", text_run("x")), heading_styles,
       "## x"},
      {"level 7 is plain text", styled_paragraph("Deep", text_run("x")) + styled_paragraph("Outline6", text_run("y")), heading_styles, "x\ny"},
      {"outline level", styled_paragraph("Outline2", text_run("z")), heading_styles, "### z"},
      {"the later rule of a style wins", styled_paragraph("Later", text_run("w")), heading_styles, "### w"},
      {"bold and italic in body text", plain_paragraph(text_run("both", "<w:b/><w:i/>") + text_run(" b", "<w:b/>") +
                                                 text_run(" i", "<w:i/>") + text_run(" plain")),
       std::nullopt, "***both***** b*** i* plain"},
      {"bold and italic in a heading", styled_paragraph("Heading1", text_run("both", "<w:b/><w:i/>") + text_run(" bold", "<w:b/>")),
       std::nullopt, "# *both* bold"},
      {"switched-off bold", plain_paragraph(text_run("a", R"(<w:b w:val="0"/>)") + text_run("b", R"(<w:b w:val="false"/>)") +
                                      text_run("c", R"(<w:b w:val="off"/>)") + text_run("d", R"(<w:b w:val="1"/>)")),
       std::nullopt, "abc**d**"},
      {"a bold tab", plain_paragraph("<w:r><w:rPr><w:b/></w:rPr><w:tab/></w:r>"), std::nullopt, "**\t**"},
      {"tab stops add nothing",
       R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>)",
       std::nullopt, "a\tb"},
      {"a rule and a bordered paragraph with text",
       R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single"/></w:pBdr></w:pPr></w:p>)"
       R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single"/></w:pBdr></w:pPr><w:r><w:t>kept</w:t></w:r></w:p>)",
       std::nullopt, "---\nkept"},
      {"a bottom outside a border", R"(<w:p><w:pPr><w:bottom/></w:pPr></w:p>)", std::nullopt, ""},
      {"empty paragraphs", "<w:p/>" + plain_paragraph("") + plain_paragraph(text_run("x")) + "<w:p/>", std::nullopt, "\n\nx\n"},
      {"deleted text is left out, inserted kept",
       plain_paragraph(text_run("keep ") + "<w:del>" + text_run("gone") + "</w:del><w:ins>" + text_run("new") + "</w:ins>"),
       std::nullopt, "keep new"},
      {"a break splits the line", plain_paragraph("<w:r><w:t>one</w:t><w:br/><w:t>two</w:t></w:r>"), std::nullopt,
       "one\ntwo"},
      {"table cells", "<w:tbl><w:tr><w:tc>" + plain_paragraph(text_run("cell 1")) + "</w:tc><w:tc>" + plain_paragraph(text_run("cell 2")) +
                          "</w:tc></w:tr></w:tbl>",
       std::nullopt, "cell 1\ncell 2"},
      {"references", plain_paragraph(text_run("&amp;&lt;&gt;&quot;&apos;&#20320;&#x597D;")), std::nullopt, "&<>\"'你好"},
      {"text outside text elements", plain_paragraph("<w:r><w:instrText>PAGE</w:instrText><w:t>x</w:t></w:r>"),
       std::nullopt, "x"},
      {"a text box keeps the paragraph around it",
       plain_paragraph(text_run("before ") + "<w:r><w:txbxContent>" + plain_paragraph(text_run("boxed", "<w:b/>")) +
                 "</w:txbxContent></w:r>" + text_run("after", "<w:i/>")),
       std::nullopt, "**boxed**\nbefore *after*"},
      {"markdown characters stay as they are", plain_paragraph(text_run("# *x* _y_")), std::nullopt, "# *x* _y_"},
      {"no paragraphs", "", std::nullopt, ""},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.what);
    const auto markdown = docx_to_markdown(word_container(c.body, c.styles));
    ASSERT_THAT(markdown, testing::Succeeds());
    EXPECT_EQ(*markdown, c.markdown);
  }
}

// A text box as Word and other writers save it: once as a Word 2010 shape,
// once as an older VML shape for readers that do not know the first.
std::string text_box(std::string_view text) {
  return "<w:txbxContent>" + plain_paragraph(text_run(text)) + "</w:txbxContent>";
}
std::string shape_with(std::string_view text) {
  return "<w:drawing><wp:anchor><a:graphic><a:graphicData "
         R"(uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:txbx>)" +
         text_box(text) + "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>";
}
std::string vml_shape_with(std::string_view text) {
  return "<w:pict><v:rect><v:textbox>" + text_box(text) + "</v:textbox></v:rect></w:pict>";
}
std::string choice(std::string_view required, std::string_view content, std::string_view declarations = "") {
  return "<mc:Choice" + std::string(declarations) + R"( Requires=")" + std::string(required) + R"(">)" +
         std::string(content) + "</mc:Choice>";
}
std::string fallback(std::string_view content) { return "<mc:Fallback>" + std::string(content) + "</mc:Fallback>"; }
// In a run between two others, as a text box anchored in a paragraph is.
std::string anchored(std::string_view branches) {
  return plain_paragraph(text_run("before ") + "<w:r><mc:AlternateContent>" + std::string(branches) +
                         "</mc:AlternateContent></w:r>" + text_run("after"));
}

TEST(DocxReader, ReadsOneBranchOfEachAlternateContent) {
  // Charts of Word 2016: a namespace the reader has no text from.
  const std::string chart_prefix = R"( xmlns:cx1="http://schemas.microsoft.com/office/drawing/2015/9/8/chartex")";
  const std::vector<Conversion> cases{
      {"a text box in both forms is read once, from the shape",
       anchored(choice("wps", shape_with("盒中的字")) + fallback(vml_shape_with("旧式盒中的字"))), std::nullopt,
       "盒中的字\nbefore after"},
      {"a choice needing an unknown namespace gives way to the fallback",
       anchored(choice("cx1", shape_with("chart"), chart_prefix) + fallback(vml_shape_with("fallback"))), std::nullopt,
       "fallback\nbefore after"},
      {"the first understood choice of several",
       anchored(choice("cx1", shape_with("one"), chart_prefix) + choice("wps", shape_with("two")) +
                choice("wps", shape_with("three")) + fallback(vml_shape_with("four"))),
       std::nullopt, "two\nbefore after"},
      {"every required prefix must be understood",
       anchored(choice("wps  cx1", shape_with("both"), chart_prefix) + fallback(vml_shape_with("fallback"))),
       std::nullopt, "fallback\nbefore after"},
      {"a prefix no tag declares is not understood",
       anchored(choice("wpx", shape_with("unknown")) + fallback(vml_shape_with("fallback"))), std::nullopt,
       "fallback\nbefore after"},
      {"no branch understood and no fallback", anchored(choice("cx1", shape_with("chart"), chart_prefix)), std::nullopt,
       "before after"},
      {"an empty choice is a branch too", anchored(R"(<mc:Choice Requires="wps"/>)" + fallback(vml_shape_with("x"))),
       std::nullopt, "before after"},
      {"alternate content inside the branch taken",
       anchored(choice("wps", "<mc:AlternateContent>" + choice("cx1", shape_with("inner chart"), chart_prefix) +
                                  fallback(vml_shape_with("inner")) + "</mc:AlternateContent>") +
                fallback(vml_shape_with("outer fallback"))),
       std::nullopt, "inner\nbefore after"},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.what);
    const auto markdown = docx_to_markdown(word_container(c.body, c.styles));
    ASSERT_THAT(markdown, testing::Succeeds());
    EXPECT_EQ(*markdown, c.markdown);
  }
}

TEST(DocxReader, RefusesDamagedDocumentsWhole) {
  const std::string sound_body = plain_paragraph(text_run("text"));
  struct Failure {
    const char* what;
    std::string container;
    std::string error_start;
  };
  const std::vector<Failure> cases{
      {"not a container", "plain words", std::string(invalid_container)},
      {"no document part", testing::build_zip({{"word/other.xml", "<x/>"}}).bytes, std::string(missing_word_document)},
      {"damaged styles part",
       testing::build_zip({{"word/document.xml", "<d/>"}, {"word/styles.xml", "<s/>", true, std::nullopt, 7}}).bytes,
       std::string(checksum_mismatch)},
      {"malformed styles", word_container(sound_body, "<w:style>"), "mismatched tag at line 1 column"},
      {"mismatched end tag", word_container("<w:p><w:r></w:p>"), "mismatched tag at line 2 column"},
      {"an unknown entity", word_container(plain_paragraph(text_run("a&nbsp;b"))), "cannot resolve the reference &nbsp; at line 2"},
      {"a reference to no character", word_container(plain_paragraph(text_run("&#0;"))), "cannot resolve the reference &#0;"},
      {"declared entities",
       testing::build_zip({{"word/document.xml",
                            R"(<!DOCTYPE d [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]><d>&b;</d>)"}})
           .bytes,
       "entity declarations are not supported at line 1"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(docx_to_markdown(c.container), FailsStartingWith(c.error_start));
  }
}

TEST(DocxReader, WalksDeepNestingWithoutRecursion) {
  constexpr int depth = 200000;
  std::string body;
  for (int i = 0; i < depth; ++i) body += "<w:p><w:r>";
  body += "<w:t>deep</w:t>";
  for (int i = 0; i < depth; ++i) body += "</w:r></w:p>";
  const auto markdown = docx_to_markdown(word_container(body));
  ASSERT_THAT(markdown, testing::Succeeds());
  EXPECT_TRUE(markdown->starts_with("deep\n\n"));
}

TEST(DocxReader, ReadsTheFileWhole) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.docx", word_container(plain_paragraph(text_run("from disk")), std::nullopt, false));
  EXPECT_EQ(read_docx(folder / "a.docx").value_or(""), "from disk");
  EXPECT_THAT(read_docx(folder / "missing.docx"), FailsWith("No such file or directory (os error 2)"));
}

TEST(DocxReader, ReadsBackWhatTheWordWriterWrote) {
  const std::string body = "# 第一章 归来\n他**抬头**望着*远处*的山。\n\n---\n## 第二节\n风从*山谷*里吹来 & <回声>。\n第三章 夜路\n";
  // A size band over "吹来" cuts its plain run in three, which read back as one.
  const model::Styles bands{{model::StyleKind::size, {model::Band{45, 47, 30}}}};
  const auto package = write_docx(body + "Title line\n", {}, bands, std::vector<std::size_t>{text::utf16_units(body)});
  ASSERT_THAT(package, testing::Succeeds());
  const auto markdown = docx_to_markdown(*package);
  ASSERT_THAT(markdown, testing::Succeeds());
  // A title line is written in bold and comes back so.
  EXPECT_EQ(*markdown, body + "**Title line**\n");
}

}  // namespace
}  // namespace penwick::publish
