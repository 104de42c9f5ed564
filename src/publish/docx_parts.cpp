/*
 * Produces the fixed parts of a Word package and its styles part. The three constant XML parts are
 * returned as they stand. styles_part builds one paragraph style per level from the page metrics:
 * Normal at level 0, the heading levels below title_level, and Title at title_level only when
 * asked. Every style shares the justification, an exact line height, the same font and the zh-CN
 * East Asian language, and every level except Normal is bold.
 */
#include "publish/docx_parts.hpp"

#include "word_layout/paragraph_style.hpp"

namespace penwick::publish {
namespace {

using word_layout::title_level;
using word_layout::twips;

constexpr std::string_view content_types =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/></Types>)";

constexpr std::string_view package_relationships =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/></Relationships>)";

constexpr std::string_view document_relationships =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="styles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
    R"(Target="styles.xml"/></Relationships>)";

// Level 0 gives Normal, levels 1 to title_level minus one give HeadingN with the name "heading N",
// and title_level gives Title. Example: level 2 gives the id Heading2, the name "heading 2" and
// outline level 1.
void append_style(std::string& out, const word_layout::PageMetrics& m, std::string_view jc, int level) {
  const bool heading = level > 0 && level < title_level;
  const std::string number = std::to_string(level);
  const std::string id = level == 0 ? "Normal" : heading ? "Heading" + number : "Title";
  const std::string name = level == 0 ? "Normal" : heading ? "heading " + number : "Title";
  // The space after comes from gap_after with an empty first argument, while sizes and heights are
  // indexed by level, so the metrics must hold an entry for each level written.
  const double after = word_layout::gap_after({}, level, m);
  const std::string size = std::to_string(word_layout::half_points(m.sizes[level]));
  out += R"(<w:style w:type="paragraph")";
  if (level == 0) out += R"( w:default="1")";
  // Spacing before is 0 and the line rule is exact, so each line is exactly the level's height in
  // twips; only Normal gets a first-line indent.
  out += R"( w:styleId=")" + id + R"("><w:name w:val=")" + name + R"("/><w:pPr><w:widowControl w:val="0"/>)"
         R"(<w:autoSpaceDE w:val="0"/><w:autoSpaceDN w:val="0"/><w:snapToGrid w:val="0"/><w:spacing w:before="0" w:after=")" +
         std::to_string(twips(after)) + R"(" w:line=")" + std::to_string(twips(m.heights[level])) +
         R"(" w:lineRule="exact"/><w:ind w:firstLine=")" + std::to_string(level == 0 ? twips(m.indent) : 0) +
         R"("/><w:jc w:val=")" + std::string(jc) + R"("/>)";
  // Outline levels count from zero, so HeadingN gets N minus 1.
  if (heading) out += R"(<w:outlineLvl w:val=")" + std::to_string(level - 1) + R"("/>)";
  out += R"(</w:pPr><w:rPr><w:rFonts w:ascii="PingFang SC" w:hAnsi="PingFang SC" w:eastAsia="PingFang SC"/>)";
  if (level != 0) out += "<w:b/>";
  // Both the plain and the complex-script size are given in half points.
  out += R"(<w:sz w:val=")" + size + R"("/><w:szCs w:val=")" + size +
         R"("/><w:lang w:eastAsia="zh-CN"/></w:rPr></w:style>)";
}

}  // namespace

std::string_view content_types_part() { return content_types; }
std::string_view package_relationships_part() { return package_relationships; }
std::string_view document_relationships_part() { return document_relationships; }

// Word calls justified text "both"; left, and any value not matched, falls through to "left".
std::string_view justification(model::Align align) {
  switch (align) {
    case model::Align::center: return "center";
    case model::Align::right: return "right";
    case model::Align::justify: return "both";
    case model::Align::left: break;
  }
  return "left";
}

std::string styles_part(const word_layout::PageMetrics& metrics, model::Align align, bool with_title) {
  std::string out = R"(<w:styles xmlns:w=")" + std::string(main_namespace) + R"(">)";
  const std::string_view jc = justification(align);
  // Normal is written first and carries w:default, followed by each heading level in order.
  for (int level = 0; level < title_level; ++level) append_style(out, metrics, jc, level);
  if (with_title) append_style(out, metrics, jc, title_level);
  out += "</w:styles>";
  return out;
}

}  // namespace penwick::publish
