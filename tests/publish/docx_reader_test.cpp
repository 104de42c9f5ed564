/*
 * Tests that turn a word-processing container into Markdown. Small string helpers build
 * WordprocessingML fragments, and word_container wraps them with an optional styles part.
 * docx_to_markdown converts the result, and the tests compare its whole output. The cases cover
 * heading levels from style names, ids and outline levels; bold, italic, hidden text and tracked
 * changes seen as they show now; drop caps, text boxes and alternate content; refusal of damaged
 * input; very deep nesting; reading from disk; and a round trip through write_docx. One test also
 * reads a JSON table of emphasis cases and checks the Markdown against the export's own emphasis
 * scanner.
 */
#include "publish/docx_reader.hpp"

#include <utility>

#include "json/record.hpp"
#include "manuscript_style/manuscript_style.hpp"
#include "publish/docx_styles.hpp"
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

// The style id is pasted into the attribute unescaped, so the ids used here are plain words
// without quotes or ampersands.
std::string styled_paragraph(std::string_view style, std::string_view runs) {
  return R"(<w:p><w:pPr><w:pStyle w:val=")" + std::string(style) + R"("/></w:pPr>)" + std::string(runs) + "</w:p>";
}

// Always emits an rPr, empty when no properties are given. xml:space="preserve" keeps leading and
// trailing blanks in the text. The text goes in raw, so a caller can pass entity references, as
// the "references" case does.
std::string text_run(std::string_view text, std::string_view properties = "") {
  return "<w:r><w:rPr>" + std::string(properties) + "</w:rPr><w:t xml:space=\"preserve\">" + std::string(text) +
         "</w:t></w:r>";
}

// No pPr at all, so such a paragraph gets headings or hiding only through a style marked as the
// default.
std::string plain_paragraph(std::string_view runs) { return "<w:p>" + std::string(runs) + "</w:p>"; }

// A paragraph-type style. `inside` carries whatever the case needs: a name, a basedOn link, an
// outline level or run properties.
std::string style_definition(std::string_view id, std::string_view inside) {
  return R"(<w:style w:type="paragraph" w:styleId=")" + std::string(id) + R"(">)" + std::string(inside) +
         "</w:style>";
}

// Accepted are a blank, an underscore, a plus sign or nothing between word and number, any letter
// case, and leading zeros ("0004" gives 4). Names in either language work. Anything outside 1 to 6
// gives 0, and so do a trailing letter, a doubled sign, a minus, a 20-digit number too large to
// hold, a bare word and the empty name.
TEST(StyleHeadingLevel, ReadsHeadingNamesInEitherLanguage) {
  const std::pair<const char*, int> cases[] = {
      {"heading 1", 1}, {"Heading2", 2}, {"heading_2", 2}, {"HEADING +03", 3}, {"标题 3", 3}, {"标题6", 6},
      {"Heading", 0},   {"Heading 7", 0}, {"heading 0", 0}, {"heading -1", 0}, {"heading 1a", 0}, {"Title", 0},
      {"heading ++1", 0}, {"heading 0004", 4}, {"heading 99999999999999999999", 0}, {"", 0}};
  // The name is streamed after the check so a failure says which case broke.
  for (const auto& [name, level] : cases) EXPECT_EQ(style_heading_level(name), level) << name;
}

// One conversion case. `what` labels failures, `body` is the document part's content, `styles` is
// the styles part or nullopt for none, and `markdown` is the whole expected output.
struct Conversion {
  const char* what;
  std::string body;
  std::optional<std::string> styles;
  std::string markdown;
};

// Each case runs under its own SCOPED_TRACE. ASSERT_THAT returns from this helper, so a failed
// conversion skips the cases after it, while a wrong result only marks the case and goes on.
void expect_conversions(const std::vector<Conversion>& cases) {
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.what);
    const auto markdown = docx_to_markdown(word_container(c.body, c.styles));
    ASSERT_THAT(markdown, testing::Succeeds());
    EXPECT_EQ(*markdown, c.markdown);
  }
}

TEST(DocxReader, ConvertsParagraphsToMarkdownLines) {
  // Each definition tests one heading rule. Title1 is named "heading 1". Deep is named level 7.
  // Outline6 has outlineLvl 6, which is level 7 and stays plain since outlineLvl 2 reads as "###".
  // Outline2 has only an outline level. Later has an outline level, then a name, and the name
  // comes last. Heading2 is named Normal, yet its id still reads as a heading. TitleLook is only
  // based on a heading style.
  const std::string heading_styles = style_definition("Title1", R"(<w:name w:val="heading 1"/>)") +
                                     style_definition("Deep", R"(<w:name w:val="Heading 7"/>)") +
                                     style_definition("Outline6", R"(<w:name w:val="Body"/><w:outlineLvl w:val="6"/>)") +
                                     style_definition("Outline2", R"(<w:outlineLvl w:val="2"/>)") +
                                     style_definition("Later", R"(<w:outlineLvl w:val="1"/><w:name w:val="标题 3"/>)") +
                                     style_definition("Heading2", R"(<w:name w:val="Normal"/>)") +
                                     style_definition("TitleLook", R"(<w:name w:val="Chapter Look"/><w:basedOn w:val="Title1"/>)");
  // Bold is switched off by the values 0, false and off and kept by 1. Empty paragraphs become
  // empty lines joined by "\n": "<w:p/>", an empty paragraph, "x" and "<w:p/>" give "\n\nx\n". A
  // text box's paragraph comes out before the paragraph that holds it. An empty bottom-bordered
  // paragraph becomes "---" with a blank line after it, while a bordered paragraph with text keeps
  // only its text. A w:bottom outside pBdr draws nothing.
  const std::vector<Conversion> cases{
      {"heading by style name", styled_paragraph("Title1", text_run("Title")) + plain_paragraph(text_run("A sentence.")), heading_styles,
       "# Title\nA sentence."},
      {"heading by style id without styles", styled_paragraph("Heading2", text_run("Two")), std::nullopt, "## Two"},
      {"style id missing from the styles", styled_paragraph("heading3", text_run("Three")), heading_styles, "### Three"},
      {"an id whose style is no heading still passes the name rule", styled_paragraph("Heading2", text_run("x")), heading_styles,
       "## x"},
      {"a style only based on a heading style is no heading", styled_paragraph("TitleLook", text_run("v")), heading_styles,
       "v"},
      {"level 7 is plain text", styled_paragraph("Deep", text_run("x")) + styled_paragraph("Outline6", text_run("y")), heading_styles, "x\ny"},
      {"outline level", styled_paragraph("Outline2", text_run("z")), heading_styles, "### z"},
      {"the later rule of a style wins", styled_paragraph("Later", text_run("w")), heading_styles, "### w"},
      {"bold and italic in a heading", styled_paragraph("Heading1", text_run("both", "<w:b/><w:i/>") + text_run(" bold", "<w:b/>")),
       std::nullopt, "# *both* bold"},
      {"switched-off bold", plain_paragraph(text_run("a", R"(<w:b w:val="0"/>)") + text_run("b", R"(<w:b w:val="false"/>)") +
                                      text_run("c", R"(<w:b w:val="off"/>)") + text_run("d", R"(<w:b w:val="1"/>)")),
       std::nullopt, "abc**d**"},
      {"a bold tab gets no marks", plain_paragraph(text_run("a") + "<w:r><w:rPr><w:b/></w:rPr><w:tab/></w:r>"),
       std::nullopt, "a\t"},
      {"tab stops add nothing",
       R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>)",
       std::nullopt, "a\tb"},
      {"a rule and a bordered paragraph with text",
       R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single"/></w:pBdr></w:pPr></w:p>)"
       R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single"/></w:pBdr></w:pPr><w:r><w:t>kept</w:t></w:r></w:p>)",
       std::nullopt, "---\n\nkept"},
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
  expect_conversions(cases);
}

// What the document shows now: tracked changes of text and of formatting
// keep what was there before, which is not read; character styles give
// their bold and italic; a drop cap belongs to its paragraph.
TEST(DocxReader, ReadsTheTextAndFormattingThatShowNow) {
  // Six styles. The first two set both the plain and the complex-script flags, and Strong is based
  // on the built-in DefaultParagraphFont. Louder only inherits bold from Strong. WasBold is italic
  // now, with a tracked former bold. WasHeading has only a tracked former outline level.
  const std::string styles =
      R"(<w:style w:type="character" w:styleId="StrongEmphasis"><w:name w:val="Strong Emphasis"/><w:rPr><w:b/><w:bCs/></w:rPr></w:style>)"
      R"(<w:style w:type="character" w:styleId="Emphasis"><w:name w:val="Emphasis"/><w:rPr><w:i/><w:iCs/></w:rPr></w:style>)"
      R"(<w:style w:type="character" w:styleId="Strong"><w:basedOn w:val="DefaultParagraphFont"/><w:rPr><w:b/></w:rPr></w:style>)"
      R"(<w:style w:type="character" w:styleId="Louder"><w:basedOn w:val="Strong"/></w:style>)"
      R"(<w:style w:type="character" w:styleId="WasBold"><w:rPr><w:i/><w:rPrChange w:id="9"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="WasHeading"><w:pPr><w:pPrChange w:id="8"><w:pPr><w:outlineLvl w:val="1"/></w:pPr></w:pPrChange></w:pPr></w:style>)";
  // The rStyle comes first and `more` after it, so a run's own properties follow its style
  // reference.
  const auto styled_run = [](std::string_view style, std::string_view text, std::string_view more = "") {
    return text_run(text, R"(<w:rStyle w:val=")" + std::string(style) + R"("/>)" + std::string(more));
  };
  // An empty paragraph with a single bottom border, which reads as a divider.
  const std::string rule = R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single"/></w:pBdr></w:pPr></w:p>)";
  // moveFrom text is dropped and moveTo text is kept where it lands. rPrChange and pPrChange hold
  // former properties and are ignored. A run's own w:b wins over its style, so Strong with b=0 is
  // plain and Emphasis plus b gives "***". Bold passes to a run only from its own style, not
  // through basedOn: Louder shows plain. A drop cap's text joins the next paragraph, and
  // neighbouring bold merges into "**夜色**". A frame with dropCap none, or with no dropCap, stays
  // apart. A non-breaking hyphen becomes U+2011 unless deleted.
  const std::vector<Conversion> cases{
      {"moved-away text is left out, moved-to text kept",
       plain_paragraph(R"(<w:moveFrom w:id="1" w:author="A">)" + text_run("他走了。") + "</w:moveFrom>" + text_run("天亮了。")) +
           plain_paragraph(R"(<w:moveTo w:id="2" w:author="A">)" + text_run("他走了。") + "</w:moveTo>"),
       std::nullopt, "天亮了。\n他走了。"},
      {"a run that was bold and is italic now",
       plain_paragraph(text_run("现在", R"(<w:i/><w:rPrChange w:id="3"><w:rPr><w:b/></w:rPr></w:rPrChange>)")), std::nullopt,
       "*现在*"},
      {"a run that was bold and is plain now",
       plain_paragraph(text_run("平常", R"(<w:rPrChange w:id="4"><w:rPr><w:b/><w:i/></w:rPr></w:rPrChange>)")), std::nullopt,
       "平常"},
      {"a paragraph that was a heading",
       R"(<w:p><w:pPr><w:pPrChange w:id="5"><w:pPr><w:pStyle w:val="Heading2"/></w:pPr></w:pPrChange></w:pPr>)" +
           text_run("正文") + "</w:p>",
       std::nullopt, "正文"},
      {"a style's former outline level", styled_paragraph("WasHeading", text_run("正文")), styles, "正文"},
      {"character styles of either writer",
       plain_paragraph(styled_run("StrongEmphasis", "重") + styled_run("Emphasis", "轻") + text_run("，") +
                       styled_run("Strong", "强")),
       styles, "**重***轻*，**强**"},
      {"a run's own formatting wins over its style's",
       plain_paragraph(styled_run("Strong", "不粗", R"(<w:b w:val="0"/>)") + styled_run("Emphasis", "又粗", "<w:b/>")),
       styles, "不粗***又粗***"},
      {"a style's own properties only, and its current ones",
       plain_paragraph(styled_run("Louder", "甲") + styled_run("WasBold", "乙") + styled_run("Missing", "丙")), styles,
       "甲*乙*丙"},
      {"a divider under a paragraph stands between blank lines",
       plain_paragraph(text_run("……残暴生灵")) + rule + plain_paragraph(text_run("后来")) + "<w:p/>" + rule + "<w:p/>",
       std::nullopt, "……残暴生灵\n\n---\n\n后来\n\n---\n"},
      {"a drop cap joins its paragraph",
       R"(<w:p><w:pPr><w:framePr w:dropCap="drop" w:lines="3" w:wrap="around"/></w:pPr>)" + text_run("夜", "<w:b/>") +
           "</w:p>" + plain_paragraph(text_run("色", "<w:b/>") + text_run("深了。")),
       std::nullopt, "**夜色**深了。"},
      {"a frame that is no drop cap is a paragraph of its own",
       R"(<w:p><w:pPr><w:framePr w:dropCap="none"/></w:pPr>)" + text_run("框") + "</w:p>" +
           R"(<w:p><w:pPr><w:framePr w:w="2000"/></w:pPr>)" + text_run("架") + "</w:p>" + plain_paragraph(text_run("文")),
       std::nullopt, "框\n架\n文"},
      {"a drop cap at the end", R"(<w:p><w:pPr><w:framePr w:dropCap="margin"/></w:pPr>)" + text_run("终") + "</w:p>",
       std::nullopt, "终"},
      {"a hyphen that does not break",
       plain_paragraph("<w:r><w:t>e</w:t><w:noBreakHyphen/><w:t>mail</w:t></w:r><w:del><w:r><w:noBreakHyphen/></w:r></w:del>"),
       std::nullopt, "e\u2011mail"},
  };
  expect_conversions(cases);
}

// Paragraphs as Word shows them: its indent is no text, a deleted mark
// joins two paragraphs, a border of kind "nil" or "none" is not drawn, a
// carriage return breaks the line, and a drop cap or a paragraph whose mark
// was deleted waits for its own paragraph past a text box in it, while the
// box's paragraphs join at their own depth.
TEST(DocxReader, ReadsParagraphsAsTheDocumentShowsThem) {
  // Places `deletion` in the paragraph mark's own rPr, which marks the mark itself as deleted (or
  // inserted, or formatted) rather than any run.
  const auto mark_deleted = [](std::string_view deletion, std::string_view runs) {
    return "<w:p><w:pPr><w:rPr>" + std::string(deletion) + "</w:rPr></w:pPr>" + std::string(runs) + "</w:p>";
  };
  // A tracked deletion of a paragraph mark; its id and author play no part in the result.
  const std::string deleted = R"(<w:del w:id="7" w:author="A" w:date="2024-05-01T10:00:00Z"/>)";
  // An empty paragraph whose bottom border is of kind `kind`; "nil" and "none" draw nothing.
  const auto bottom_border = [](std::string_view kind) {
    return R"(<w:p><w:pPr><w:pBdr><w:bottom w:val=")" + std::string(kind) + R"(" w:sz="6"/></w:pBdr></w:pPr></w:p>)";
  };
  // A two-line drop cap paragraph holding only `letter`.
  const auto drop_cap = [](std::string_view letter) {
    return R"(<w:p><w:pPr><w:framePr w:dropCap="drop" w:lines="2" w:wrap="around"/></w:pPr>)" + text_run(letter) + "</w:p>";
  };
  // The box run comes before `runs`, so the box sits at the start of the holding paragraph.
  const auto with_text_box = [](std::string_view boxed, std::string_view runs) {
    return "<w:r><w:txbxContent>" + std::string(boxed) + "</w:txbxContent></w:r>" + std::string(runs);
  };
  const std::string tab = "<w:r><w:tab/></w:r>";
  // A leading tab is indent and is dropped, and so are blanks and tabs before bold text, while
  // ideographic spaces stay. Deleted marks join a paragraph to the next one, and the last one has
  // no next to join. A moveFrom inside the mark also counts as deleted. Borders trace as "", "甲",
  // "" and "---", the empty line before the rule serving as its blank line. A drop cap or a
  // deleted mark waits past the box's paragraphs, which come out first and join among themselves.
  const std::vector<Conversion> cases{
      {"a paragraph indented with a tab",
       plain_paragraph(text_run("前一段。")) +
           plain_paragraph(tab + text_run("缩进的") + text_run("粗体", "<w:b/>") + text_run("段落")),
       std::nullopt, "前一段。\n缩进的**粗体**段落"},
      {"blanks and tabs before bold text, an ideographic space kept",
       plain_paragraph(text_run("  ") + "<w:r><w:rPr><w:b/></w:rPr><w:tab/><w:t>加粗</w:t></w:r>" + text_run("的开头")) +
           plain_paragraph(tab + text_run("\u3000\u3000全角")),
       std::nullopt, "**加粗**的开头\n\u3000\u3000全角"},
      {"deleted paragraph marks join three paragraphs into one",
       mark_deleted(deleted, text_run("他推开门，")) +
           mark_deleted(R"(<w:moveFrom w:id="8" w:author="A"></w:moveFrom>)", text_run("屋里", "<w:i/>")) +
           plain_paragraph(text_run("没有人。")) + mark_deleted(deleted, text_run("末段。")),
       std::nullopt, "他推开门，*屋里*没有人。\n末段。"},
      {"a mark's inserted or run formatting joins nothing",
       mark_deleted("<w:ins w:id=\"9\"/><w:b/>", text_run("甲")) + plain_paragraph(text_run("乙")), std::nullopt,
       "甲\n乙"},
      {"bottom borders that are not drawn",
       bottom_border("nil") + plain_paragraph(text_run("甲")) + bottom_border("none") + bottom_border("double"),
       std::nullopt, "\n甲\n\n---"},
      {"a carriage return breaks the line; deleted breaks and tabs are gone",
       plain_paragraph("<w:r><w:t>一行</w:t><w:cr/><w:t>二行</w:t></w:r><w:del><w:r><w:br/><w:tab/><w:cr/></w:r></w:del>"),
       std::nullopt, "一行\n二行"},
      {"a drop cap before a paragraph holding a text box",
       drop_cap("天") + plain_paragraph(with_text_box(plain_paragraph(text_run("框中文字。")), text_run("下大势。"))),
       std::nullopt, "框中文字。\n天下大势。"},
      {"a drop cap last in a text box stays in it",
       plain_paragraph(with_text_box(drop_cap("框"), text_run("外面。"))), std::nullopt, "框\n外面。"},
      {"a drop cap before an empty paragraph", drop_cap("孤") + "<w:p/>" + plain_paragraph(text_run("后文。")),
       std::nullopt, "孤\n后文。"},
      {"a deleted mark before a paragraph whose text box joins two paragraphs",
       mark_deleted(deleted, text_run("甲段：他用Linux写作，共3人。")) +
           plain_paragraph(with_text_box(mark_deleted(deleted, text_run("框一：第一段。")) + plain_paragraph(text_run("框二：第二段。")),
                                         text_run("乙段：这一段里有一个文本框。"))) +
           plain_paragraph(text_run("丙段：最后一段。")),
       std::nullopt, "框一：第一段。框二：第二段。\n甲段：他用Linux写作，共3人。乙段：这一段里有一个文本框。\n丙段：最后一段。"},
      {"a drop cap before a paragraph whose text box has a drop cap",
       drop_cap("文") + plain_paragraph(with_text_box(drop_cap("本") + plain_paragraph(text_run("框所在的段落。")),
                                                      text_run("章的前半。"))),
       std::nullopt, "本框所在的段落。\n文章的前半。"},
      {"a drop cap in a text box with no paragraph after it, before the one it waits for",
       drop_cap("外") + plain_paragraph(with_text_box(drop_cap("内"), text_run("面。"))), std::nullopt, "内\n外面。"},
  };
  expect_conversions(cases);
}

// Markdown reads four blanks or a tab at a line's start as code: a
// paragraph's leading breaks go with its indent, and a line after a break
// keeps its indent as ideographic spaces, two for a tab or for two blanks.
TEST(DocxReader, ReadsNoLineOfProseAsCode) {
  // One run whose content is `inside`, so breaks, tabs and text share a single run.
  const auto lines = [](std::string_view inside) { return plain_paragraph("<w:r>" + std::string(inside) + "</w:r>"); };
  // Bold starting from its tab, to show that the indent goes outside the bold marks.
  const std::string bold_tab = "<w:r><w:rPr><w:b/></w:rPr><w:tab/><w:t>疑是</w:t></w:r>";
  // Leading breaks, blanks and tabs before the first text are all dropped. After a break, blanks
  // count two to an ideographic space and round up: four blanks give two, three give two and one
  // gives one. A tab counts as two, so a blank then a tab give three. Blanks and tabs inside a
  // line and existing ideographic spaces are left as they are.
  const std::vector<Conversion> cases{
      {"a break then a tab begin a paragraph", lines("<w:br/><w:tab/><w:t>以换行开头再接制表符的段落。</w:t>"),
       std::nullopt, "以换行开头再接制表符的段落。"},
      {"breaks and blanks mixed before the text",
       lines("<w:t xml:space=\"preserve\">  </w:t><w:br/><w:cr/><w:t xml:space=\"preserve\"> 开头</w:t>"), std::nullopt,
       "开头"},
      {"four blanks after a break", lines("<w:t>第一行</w:t><w:br/><w:t xml:space=\"preserve\">    第二行</w:t>"),
       std::nullopt, "第一行\n\u3000\u3000第二行"},
      {"verse indented with tabs, one line bold from its tab",
       plain_paragraph("<w:r><w:t>床前明月光，</w:t><w:br/><w:tab/></w:r>" + text_run("举头望明月，") +
                       "<w:r><w:br/></w:r>" + bold_tab + text_run("地上霜。")),
       std::nullopt, "床前明月光，\n\u3000\u3000举头望明月，\n\u3000\u3000**疑是**地上霜。"},
      {"odd blanks round up, a tab and a blank together",
       lines("<w:t>甲</w:t><w:br/><w:t xml:space=\"preserve\">   乙</w:t><w:br/><w:t xml:space=\"preserve\"> </w:t>"
             "<w:tab/><w:t>丙</w:t><w:br/><w:t xml:space=\"preserve\"> 丁</w:t>"),
       std::nullopt, "甲\n\u3000\u3000乙\n\u3000\u3000\u3000丙\n\u3000丁"},
      {"blanks inside a line and ideographic spaces stay",
       lines("<w:t xml:space=\"preserve\">a    b</w:t><w:br/><w:t>\u3000\u3000c\td</w:t>"), std::nullopt,
       "a    b\n\u3000\u3000c\td"},
  };
  expect_conversions(cases);
}

// What a reader sees: ruby text after its base, hidden text not at all.
TEST(DocxReader, ShowsRubyAfterItsBaseAndNoHiddenText) {
  // Secret hides its runs through vanish; Plain only makes them italic, to show that a style
  // without vanish hides nothing.
  const std::string styles =
      R"(<w:style w:type="character" w:styleId="Secret"><w:rPr><w:vanish/></w:rPr></w:style>)"
      R"(<w:style w:type="character" w:styleId="Plain"><w:rPr><w:i/></w:rPr></w:style>)";
  // Builds a ruby run with the reading in w:rt and the base runs in w:rubyBase. The reader writes
  // the base, then the reading in full-width parentheses.
  const auto ruby = [](std::string_view reading, std::string_view base_runs) {
    return R"(<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val="center"/><w:hps w:val="10"/></w:rubyPr><w:rt>)" +
           text_run(reading, R"(<w:sz w:val="10"/>)") + "</w:rt><w:rubyBase>" + std::string(base_runs) +
           "</w:rubyBase></w:ruby></w:r>";
  };
  // Bold in the base stays inside its own marks, before the parentheses. Deleted reading text
  // leaves no empty parentheses. Hidden runs drop their breaks and tabs too, and vanish with val 0
  // shows. A run's own vanish=false beats a hiding character style. A hidden mark on a paragraph
  // with text hides nothing.
  const std::vector<Conversion> cases{
      {"ruby after its base", plain_paragraph(text_run("他站在") + ruby("cháng hé", text_run("长河")) + text_run("边上。")),
       std::nullopt, "他站在长河（cháng hé）边上。"},
      {"a bold base keeps its marks to itself",
       plain_paragraph(ruby("yè", text_run("夜", "<w:b/>")) + text_run("深了。")), std::nullopt, "**夜**（yè）深了。"},
      {"deleted ruby text adds nothing",
       plain_paragraph(R"(<w:r><w:ruby><w:rt><w:del w:id="1">)" + text_run("x") + "</w:del></w:rt><w:rubyBase>" +
                       text_run("字") + "</w:rubyBase></w:ruby></w:r>"),
       std::nullopt, "字"},
      {"hidden runs, breaks and tabs are left out",
       plain_paragraph(text_run("看得见") + text_run("看不见", "<w:vanish/>") +
                       "<w:r><w:rPr><w:vanish/></w:rPr><w:br/><w:tab/></w:r>" + text_run("的字", R"(<w:vanish w:val="0"/>)")),
       std::nullopt, "看得见的字"},
      {"hidden by a character style, shown by the run's own setting",
       plain_paragraph(text_run("甲") + text_run("乙", R"(<w:rStyle w:val="Secret"/>)") +
                       text_run("丙", R"(<w:rStyle w:val="Secret"/><w:vanish w:val="false"/>)") +
                       text_run("丁", R"(<w:rStyle w:val="Plain"/>)")),
       styles, "甲丙*丁*"},
      {"a hidden paragraph mark hides no text",
       R"(<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr>)" + text_run("留下。") + "</w:p>", std::nullopt, "留下。"},
  };
  expect_conversions(cases);
}

// Text a paragraph style hides, itself or through the styles it is based
// on, is left out like text hidden by its run or character style; the run's
// own setting comes first, then its character style's chain, then its
// paragraph style's. A paragraph whose text and mark are all hidden leaves
// no line.
TEST(DocxReader, LeavesOutTextThatItsParagraphStyleHides) {
  // Same shape as style_definition but of character type, so rStyle can name it.
  const auto character_style = [](std::string_view id, std::string_view inside) {
    return R"(<w:style w:type="character" w:styleId=")" + std::string(id) + R"(">)" + std::string(inside) +
           "</w:style>";
  };
  // Hidden hides, and HiddenBelow inherits that. ShownBelow turns hiding off again one step
  // nearer. HiddenHeading is a heading that is also hidden. LoopA and LoopB form a cycle, and
  // OwnBase names itself. HiddenInLoop, ShownInLoop and ThirdInLoop form a cycle with one hiding
  // member, which IntoLoop enters from outside. The character styles repeat this: Secret hides,
  // SecretBelow only inherits it, and Revealed sets vanish off.
  const std::string styles =
      style_definition("Hidden", "<w:rPr><w:vanish/></w:rPr>") +
      style_definition("HiddenBelow", R"(<w:basedOn w:val="Hidden"/>)") +
      style_definition("ShownBelow", R"(<w:basedOn w:val="HiddenBelow"/><w:rPr><w:vanish w:val="off"/></w:rPr>)") +
      style_definition("HiddenHeading", R"(<w:name w:val="heading 1"/><w:basedOn w:val="Hidden"/>)") +
      style_definition("LoopA", R"(<w:basedOn w:val="LoopB"/>)") +
      style_definition("LoopB", R"(<w:basedOn w:val="LoopA"/>)") +
      style_definition("HiddenInLoop", R"(<w:basedOn w:val="ShownInLoop"/><w:rPr><w:vanish/></w:rPr>)") +
      style_definition("ShownInLoop", R"(<w:basedOn w:val="ThirdInLoop"/>)") +
      style_definition("ThirdInLoop", R"(<w:basedOn w:val="HiddenInLoop"/>)") +
      style_definition("IntoLoop", R"(<w:basedOn w:val="ThirdInLoop"/>)") +
      style_definition("OwnBase", R"(<w:basedOn w:val="OwnBase"/>)") +
      character_style("Secret", "<w:rPr><w:vanish/></w:rPr>") +
      character_style("SecretBelow", R"(<w:basedOn w:val="Secret"/><w:rPr><w:i/></w:rPr>)") +
      character_style("Revealed", R"(<w:rPr><w:vanish w:val="0"/></w:rPr>)");
  // The paragraphs before and after each case show that a dropped paragraph leaves no blank line
  // between its neighbours.
  const std::string before = plain_paragraph(text_run("前一段。"));
  const std::string after = plain_paragraph(text_run("后一段。"));
  // A hidden paragraph, even empty or last, leaves no line. A cycle without a hiding member hides
  // nothing, while a cycle with one hides from every entry point. A mark hidden by itself removes
  // only a paragraph without text. A mark shown with vanish 0 keeps an empty line while its text
  // is hidden: "\n后一段。". The unstyled paragraph falls under the default Normal, which hides it,
  // and Shown overrides that.
  const std::vector<Conversion> cases{
      {"a paragraph its style hides", before + styled_paragraph("Hidden", text_run("这一段的段落样式把它隐藏了。")) + after,
       styles, "前一段。\n后一段。"},
      {"a paragraph whose style is based on one that hides",
       before + styled_paragraph("HiddenBelow", text_run("藏")) + styled_paragraph("HiddenHeading", text_run("标题")) + after,
       styles, "前一段。\n后一段。"},
      {"an empty hidden paragraph, and one that ends the document",
       "<w:p><w:pPr><w:pStyle w:val=\"Hidden\"/></w:pPr></w:p>" + after + styled_paragraph("Hidden", text_run("末")),
       styles, "后一段。"},
      {"a nearer style that shows wins over the one it is based on",
       before + styled_paragraph("ShownBelow", text_run("显示")) + after, styles, "前一段。\n显示\n后一段。"},
      {"a chain that loops hides nothing",
       styled_paragraph("LoopA", text_run("环")) + styled_paragraph("OwnBase", text_run("自")) + after, styles,
       "环\n自\n后一段。"},
      {"a loop with a style that hides hides wherever a chain enters it",
       before + styled_paragraph("ShownInLoop", text_run("甲")) + styled_paragraph("ThirdInLoop", text_run("乙")) +
           styled_paragraph("IntoLoop", text_run("丙")) + after,
       styles, "前一段。\n后一段。"},
      {"a run shows itself by its own setting or its character style",
       styled_paragraph("Hidden", text_run("藏") + text_run("露", R"(<w:vanish w:val="false"/>)") +
                                      text_run("现", R"(<w:rStyle w:val="Revealed"/>)")) +
           after,
       styles, "露现\n后一段。"},
      {"a character style hides through the style it is based on",
       plain_paragraph(text_run("甲") + text_run("乙", R"(<w:rStyle w:val="SecretBelow"/>)")), styles, "甲"},
      {"a paragraph mark hidden by itself takes the line only of a paragraph without text",
       R"(<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr></w:p><w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr>)" +
           text_run("留下。") + "</w:p>" + after,
       std::nullopt, "留下。\n后一段。"},
      {"a paragraph whose mark is shown keeps its line, though its text is hidden",
       R"(<w:p><w:pPr><w:pStyle w:val="Hidden"/><w:rPr><w:vanish w:val="0"/></w:rPr></w:pPr>)" + text_run("藏") +
           "</w:p>" + after,
       styles, "\n后一段。"},
      {"paragraphs without a style are in the default one",
       before + styled_paragraph("Shown", text_run("显示")),
       R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:rPr><w:vanish/></w:rPr></w:style>)" +
           style_definition("Shown", R"(<w:basedOn w:val="Normal"/><w:rPr><w:vanish w:val="0"/></w:rPr>)"),
       "显示"},
  };
  expect_conversions(cases);
}

// Nothing can name a style without an id, so it neither hides nor heads
// anything: not the styles based on none, not a paragraph without a style
// when no default is marked, not a paragraph, run or style naming "".
TEST(DocxReader, LeavesNoTextToAStyleWithoutAnId) {
  // A character style with no styleId, which nothing can reference, so its vanish must reach no
  // run.
  const std::string secret =
      R"(<w:style w:type="character"><w:name w:val="Secret"/><w:rPr><w:vanish/></w:rPr></w:style>)";
  // A default Normal, a heading based on it and a bold character style, all with ids, to set
  // beside the id-less style.
  const std::string ordinary =
      R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)" +
      style_definition("Heading1", R"(<w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)") +
      R"(<w:style w:type="character" w:styleId="Strong"><w:rPr><w:b/></w:rPr></w:style>)";
  // A heading paragraph, then a body paragraph with a bold run, so the output shows heading and
  // bold still read.
  const std::string chapter = styled_paragraph("Heading1", text_run("第一章 风起")) +
                              plain_paragraph(text_run("正文") + text_run("强", R"(<w:rStyle w:val="Strong"/>)") +
                                              text_run("。"));
  // An id-less hidden style changes nothing. Without a default, unstyled paragraphs are plain. A
  // hidden default style without an id hides nothing. pStyle and rStyle with "" match no style,
  // and "甲" is neither a heading nor hidden. basedOn "" and a basedOn with no value link to
  // nothing, so EmptyBase and NoBase are plain.
  const std::vector<Conversion> cases{
      {"a hidden character style beside ordinary ones", chapter, ordinary + secret, "# 第一章 风起\n正文**强**。"},
      {"no paragraph style marked default", plain_paragraph(text_run("正文。")),
       style_definition("Heading1", R"(<w:name w:val="heading 1"/>)") + secret, "正文。"},
      {"a hidden paragraph style marked default",
       plain_paragraph(text_run("正文。")),
       R"(<w:style w:type="paragraph" w:default="1"><w:name w:val="Normal"/><w:rPr><w:vanish/></w:rPr></w:style>)",
       "正文。"},
      {"a paragraph, a run and a style naming no id",
       R"(<w:p><w:pPr><w:pStyle w:val=""/></w:pPr>)" + text_run("甲", R"(<w:rStyle w:val=""/>)") + "</w:p>" +
           styled_paragraph("EmptyBase", text_run("乙")) + styled_paragraph("NoBase", text_run("丙")),
       R"(<w:style w:type="paragraph"><w:name w:val="heading 1"/><w:rPr><w:vanish/></w:rPr></w:style>)" +
           style_definition("EmptyBase", R"(<w:basedOn w:val=""/>)") + style_definition("NoBase", "<w:basedOn/>"),
       "甲\n乙\n丙"},
  };
  expect_conversions(cases);
}

// Text in stretches of one emphasis: "b", "i", "bi" or none.
struct StyledText {
  // One stretch of text, possibly holding "\n" between lines.
  std::string text;
  // Letters "b" and "i", in that order. The field is defaulted in the JSON, so a record without
  // "style" reads as plain.
  std::string style;
};

// One case of the table the page's tests read too: Word runs, the Markdown
// they import as, and how that Markdown reads.
struct EmphasisCase {
  // Read from the JSON key "case", not "name".
  std::string name;
  // The Word runs to build, one run per entry.
  std::vector<StyledText> runs;
  // The Markdown that docx_to_markdown must give for those runs.
  std::string markdown;
  // The stretches that export_reading must find in that Markdown.
  std::vector<StyledText> reads;
};

// Maps StyledText's fields to JSON keys. The arrays are static constexpr, so the returned
// reference stays valid for the whole program.
const json::Record<StyledText>& description(std::type_identity<StyledText>) {
  static constexpr json::Field<StyledText> fields[] = {
      json::field<&StyledText::text, json::String>("text"),
      json::field<&StyledText::style, json::String>("style", json::Presence::defaulted),
  };
  static constexpr json::Record<StyledText> record{.name = "StyledText", .fields = fields};
  return record;
}

// Maps EmphasisCase's fields to JSON keys, reading both run lists as lists of StyledText records.
const json::Record<EmphasisCase>& description(std::type_identity<EmphasisCase>) {
  static constexpr json::Field<EmphasisCase> fields[] = {
      json::field<&EmphasisCase::name, json::String>("case"),
      json::field<&EmphasisCase::runs, json::ListOf<json::RecordOf<StyledText>>>("runs"),
      json::field<&EmphasisCase::markdown, json::String>("markdown"),
      json::field<&EmphasisCase::reads, json::ListOf<json::RecordOf<StyledText>>>("reads"),
  };
  static constexpr json::Record<EmphasisCase> record{.name = "EmphasisCase", .fields = fields};
  return record;
}

// Bold first, then italic, so both give "bi", the spelling the table uses.
std::string style_of(const manuscript_style::EmphasisRun& run) {
  return std::string(run.bold ? "b" : "") + (run.italic ? "i" : "");
}

// How the Word export's scanner reads `markdown`, line by line, the line
// ends plain, neighbouring stretches of one emphasis joined.
std::vector<StyledText> export_reading(std::string_view markdown) {
  // Consecutive pieces of one style are merged, so the result does not depend on how emphasis_runs
  // splits a line.
  std::vector<StyledText> stretches;
  // Appends to the last stretch when its style matches; otherwise starts a new one. A plain "\n"
  // therefore joins a plain stretch around it.
  const auto add = [&](std::string_view text, const std::string& style) {
    if (!stretches.empty() && stretches.back().style == style) {
      stretches.back().text += text;
    } else {
      stretches.push_back({std::string(text), style});
    }
  };
  // Marks the first line, so "\n" goes between lines and never before the first.
  bool first = true;
  manuscript_style::for_each_line(markdown, [&](std::string_view line) {
    // std::exchange returns the old value and stores false, which adds the separator for every
    // line but the first.
    if (!std::exchange(first, false)) add("\n", "");
    for (const auto& run : manuscript_style::emphasis_runs(line, false)) {
      // run.start and run.end are offsets into `line`, so the piece is the end-exclusive range
      // between them.
      add(line.substr(run.start, run.end - run.start), style_of(run));
    }
  });
  return stretches;
}

// Reads the shared emphasis table from the file named by PENWICK_IMPORTED_EMPHASIS. For each case
// it builds one paragraph of runs, checks the Markdown it converts to, then checks how the
// export's scanner reads that Markdown back.
TEST(DocxReader, WritesEmphasisThatTheEditorAndTheExportReadBack) {
  auto cases = json::read_text<json::ListOf<json::RecordOf<EmphasisCase>>>(testing::read_bytes(PENWICK_IMPORTED_EMPHASIS));
  ASSERT_TRUE(cases) << cases.error();
  // An empty table would pass every loop below without checking anything.
  ASSERT_FALSE(cases->empty());
  for (const EmphasisCase& c : *cases) {
    SCOPED_TRACE(c.name);
    std::string runs;
    for (const StyledText& run : c.runs) {
      // Each style letter becomes its property element; a style with neither letter gives an empty
      // rPr.
      const std::string properties = std::string(run.style.contains('b') ? "<w:b/>" : "") + (run.style.contains('i') ? "<w:i/>" : "");
      runs += text_run(run.text, properties);
    }
    const auto markdown = docx_to_markdown(word_container(plain_paragraph(runs)));
    ASSERT_THAT(markdown, testing::Succeeds());
    EXPECT_EQ(*markdown, c.markdown);
    const std::vector<StyledText> read = export_reading(c.markdown);
    // Asserts equal sizes first, so the loop below can index both lists.
    ASSERT_EQ(read.size(), c.reads.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].text, c.reads[i].text);
      // The text is streamed so a style mismatch names the stretch it is in.
      EXPECT_EQ(read[i].style, c.reads[i].style) << read[i].text;
    }
  }
}

// A text box as Word and other writers save it: once as a Word 2010 shape,
// once as an older VML shape for readers that do not know the first.
std::string text_box(std::string_view text) {
  // A single paragraph of `text` inside txbxContent, the part both shape forms share.
  return "<w:txbxContent>" + plain_paragraph(text_run(text)) + "</w:txbxContent>";
}
std::string shape_with(std::string_view text) {
  // A drawing-layer shape whose text box holds `text`, the form a choice requiring "wps" carries.
  return "<w:drawing><wp:anchor><a:graphic><a:graphicData "
         R"(uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:txbx>)" +
         text_box(text) + "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>";
}
std::string vml_shape_with(std::string_view text) {
  // The older VML form of the same box, used in the fallbacks.
  return "<w:pict><v:rect><v:textbox>" + text_box(text) + "</v:textbox></v:rect></w:pict>";
}
// `declarations` go before Requires, so a choice can declare the namespace of the prefix it
// requires, as the chart cases do.
std::string choice(std::string_view required, std::string_view content, std::string_view declarations = "") {
  return "<mc:Choice" + std::string(declarations) + R"( Requires=")" + std::string(required) + R"(">)" +
         std::string(content) + "</mc:Choice>";
}
std::string fallback(std::string_view content) { return "<mc:Fallback>" + std::string(content) + "</mc:Fallback>"; }
// In a run between two others, as a text box anchored in a paragraph is.
std::string anchored(std::string_view branches) {
  // The box run sits between "before " and "after", so the result shows the chosen box's paragraph
  // first, then "before after".
  return plain_paragraph(text_run("before ") + "<w:r><mc:AlternateContent>" + std::string(branches) +
                         "</mc:AlternateContent></w:r>" + text_run("after"));
}

TEST(DocxReader, ReadsOneBranchOfEachAlternateContent) {
  // Charts of Word 2016: a namespace the reader has no text from.
  const std::string chart_prefix = R"( xmlns:cx1="http://schemas.microsoft.com/office/drawing/2015/9/8/chartex")";
  // Choices are tried in order, and the first whose every required prefix is understood wins, even
  // an empty one, which then yields no text. Requires is a blank-separated list, and a doubled
  // blank splits it the same way. A prefix declared nowhere is not understood. Without an
  // understood choice or a fallback, nothing of the content is read. Nested alternate content is
  // resolved inside the branch taken.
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
  expect_conversions(cases);
}

TEST(DocxReader, RefusesDamagedDocumentsWhole) {
  // A well-formed body, so the "malformed styles" case fails only because of its styles part.
  const std::string sound_body = plain_paragraph(text_run("text"));
  struct Failure {
    const char* what;
    std::string container;
    std::string error_start;
  };
  // Each case gives a prefix of the expected error, so line and column details past it are not
  // pinned down. The styles entry in the "damaged styles part" case is built so that it fails its
  // checksum. Entity declarations are refused outright, with no expansion. An undefined entity and
  // the character reference &#0; are both refused.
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
  // Any of these failures must refuse the whole document, not return partial text.
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(docx_to_markdown(c.container), FailsStartingWith(c.error_start));
  }
}

TEST(DocxReader, WalksDeepNestingWithoutRecursion) {
  // 200000 paragraphs, each holding the next inside a run.
  constexpr int depth = 200000;
  std::string body;
  for (int i = 0; i < depth; ++i) body += "<w:p><w:r>";
  body += "<w:t>deep</w:t>";
  for (int i = 0; i < depth; ++i) body += "</w:r></w:p>";
  const auto markdown = docx_to_markdown(word_container(body));
  ASSERT_THAT(markdown, testing::Succeeds());
  // Only the start is checked: the innermost paragraph gives "deep", and the empty paragraphs
  // around it add empty lines after it.
  EXPECT_TRUE(markdown->starts_with("deep\n\n"));
}

TEST(DocxReader, ReadsTheFileWhole) {
  testing::TempFolder folder;
  // The file is written to disk first so read_docx has to open and read it itself.
  testing::write_bytes(folder / "a.docx", word_container(plain_paragraph(text_run("from disk")), std::nullopt, false));
  // value_or("") makes a failed read show up as a mismatch rather than dereferencing an error.
  EXPECT_EQ(read_docx(folder / "a.docx").value_or(""), "from disk");
  // The error text passed through for a missing file is the one the system reports.
  EXPECT_THAT(read_docx(folder / "missing.docx"), FailsWith("No such file or directory (os error 2)"));
}

// The round trip: a manuscript with headings, bold, italic and a divider as
// the editor writes them comes back as it was.
TEST(DocxReader, ReadsBackWhatTheWordWriterWrote) {
  // Headings, bold, italic, bold-italic, a divider between blank lines, a plain line that merely
  // starts like a chapter title, and the characters &, < and >, which must be escaped in the XML
  // and come back unescaped.
  const std::string body = "# 第一章 归来\n他**抬头**望着*远处*的***群山***。\n\n---\n\n## 第二节\n风从*山谷*里吹来 & <回声>。\n第三章 夜路\n";
  // A size band over "吹来" cuts its plain run in three, which read back as one.
  const model::Styles bands{{model::StyleKind::size, {model::Band{53, 55, 30}}}};
  // The one offset given is body's length in UTF-16 units, where the appended "Title line" begins.
  const auto package = write_docx(body + "Title line\n", {}, bands, std::vector<std::size_t>{text::utf16_units(body)});
  ASSERT_THAT(package, testing::Succeeds());
  // Reads the package straight from memory, with no file between writer and reader.
  const auto markdown = docx_to_markdown(*package);
  ASSERT_THAT(markdown, testing::Succeeds());
  // A title line is written in bold and comes back so.
  EXPECT_EQ(*markdown, body + "**Title line**\n");
}

}  // namespace
}  // namespace penwick::publish
