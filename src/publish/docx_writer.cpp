// Sections: the eight paragraph and run openers built once per document, the
// lines walked once with their UTF-16 positions, the paragraph properties
// that bands override, the runs with their safe text, and the package.
#include "publish/docx_writer.hpp"

#include <algorithm>
#include <array>

#include "manuscript_style/manuscript_style.hpp"
#include "publish/docx_parts.hpp"
#include "publish/zip_writer.hpp"
#include "text/utf8.hpp"
#include "typography/styles.hpp"
#include "word_layout/paragraph_style.hpp"

namespace penwick::publish {
namespace {

using word_layout::level_count;
using word_layout::title_level;
using word_layout::twips;

constexpr std::string_view rule_paragraph =
    R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="888888"/></w:pBdr></w:pPr></w:p>)";
constexpr std::string_view run_font = R"(<w:r><w:rPr><w:rFonts w:ascii="PingFang SC" w:eastAsia="PingFang SC"/>)";
constexpr std::string_view run_text_start = R"(</w:rPr><w:t xml:space="preserve">)";
constexpr std::string_view run_end = "</w:t></w:r>";
// A line height in 240ths of a single line, where a size band leaves the
// precomputed height behind.
constexpr double auto_line_unit = 240.0;
// A generous guess at the markup of one paragraph with a few runs.
constexpr std::size_t markup_per_line = 1024;

std::string number(std::int32_t value) { return std::to_string(value); }

std::string paragraph_style_reference(int kind) {
  if (kind == 0) return {};
  if (kind == title_level) return R"(<w:pStyle w:val="Title"/>)";
  return R"(<w:pStyle w:val="Heading)" + std::to_string(kind) + R"("/>)";
}

// Appends `text` as XML character data: characters XML 1.0 forbids (controls
// but tab and line ends, U+FFFE, U+FFFF) left out, markup characters escaped.
void append_safe_text(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    switch (byte) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') continue;
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
    if (byte == 0xEF && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE) {
      at += 2;
      continue;
    }
    out += static_cast<char>(byte);
  }
}

class DocumentWriter {
 public:
  DocumentWriter(const model::WordStyle& style, const model::Styles& styles, std::span<const std::size_t> title_starts)
      : style_(style), styles_(styles), title_starts_(title_starts), m_(word_layout::page_metrics(style)),
        jc_(justification(style.align)) {
    for (int kind = 0; kind < level_count; ++kind) {
      paragraph_openers_[kind] = paragraph_opener(kind);
      run_openers_[kind] = run_opener(kind, false, false, m_.sizes[kind]);
    }
  }

  std::string write(std::string_view text) {
    // Markup outweighs the text: room for both up front, as growing by
    // copying would touch the whole part again at every step; what stays
    // unused is address space only.
    const auto lines = static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1;
    out_.reserve(text.size() * 2 + lines * markup_per_line);
    out_ += R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w=")" + std::string(main_namespace) +
            R"("><w:body>)";
    manuscript_style::FenceState fence;
    std::size_t start = 0;
    manuscript_style::for_each_line(text, [&](std::string_view line) {
      const std::size_t next = start + text::utf16_units(line) + 1;
      write_line(line, manuscript_style::classify_line(line, fence), start, next);
      start = next;
    });
    out_ += R"(<w:sectPr><w:pgSz w:w=")" + number(twips(m_.width)) + R"(" w:h=")" + number(twips(m_.height)) +
            R"("/><w:pgMar w:top=")" + number(twips(m_.margin_y)) + R"(" w:right=")" + number(twips(m_.margin_x)) +
            R"(" w:bottom=")" + number(twips(m_.margin_y)) + R"(" w:left=")" + number(twips(m_.margin_x)) +
            R"("/></w:sectPr></w:body></w:document>)";
    return std::move(out_);
  }

  [[nodiscard]] const word_layout::PageMetrics& metrics() const { return m_; }

 private:
  std::string paragraph_opener(int kind) const {
    std::string opener = "<w:p><w:pPr>" + paragraph_style_reference(kind) + R"(<w:spacing w:after=")" +
                         number(twips(word_layout::gap_after({}, kind, m_))) + R"(" w:line=")" +
                         number(twips(m_.heights[kind])) + R"(" w:lineRule="exact"/>)";
    if (kind == 0 && m_.indent > 0) opener += R"(<w:ind w:firstLine=")" + number(twips(m_.indent)) + R"("/>)";
    return opener + R"(<w:jc w:val=")" + std::string(jc_) + R"("/></w:pPr>)";
  }

  // Headings and the title line are bold by their kind; emphasis adds bold
  // only to body text.
  static std::string run_opener(int kind, bool bold, bool italic, double size) {
    std::string opener(run_font);
    if (kind != 0) opener += "<w:b/>";
    if (bold && kind == 0) opener += "<w:b/>";
    if (italic) opener += "<w:i/>";
    opener += R"(<w:sz w:val=")" + number(word_layout::half_points(size)) + R"("/>)";
    return opener += run_text_start;
  }

  void write_line(std::string_view line, const manuscript_style::BlockLine& block, std::size_t start,
                  std::size_t end) {
    const bool title = std::ranges::binary_search(title_starts_, start);
    const int kind = title ? title_level : block.level;
    if (!title && block.rule) {
      out_ += rule_paragraph;
      return;
    }
    write_paragraph_properties(kind, start, end);
    // What the classifier dropped before a heading's title is ASCII: bytes are units.
    write_runs(kind, block, start + (line.size() - block.text.size()));
    out_ += "</w:p>";
  }

  void write_paragraph_properties(int kind, std::size_t start, std::size_t end) {
    const word_layout::ParagraphBands bands = word_layout::paragraph_bands(styles_, start, end);
    if (!bands.any()) {
      out_ += paragraph_openers_[kind];
      return;
    }
    // The style's own width, unclamped, when no band sets one.
    const double column = std::min(bands.width.value_or(style_.width), word_layout::widest_column(m_));
    const double factor = word_layout::line_factor(bands, kind, style_);
    const std::string side = number(twips((m_.width - 2 * m_.margin_x - column) * 0.5));
    const std::string line = bands.size ? number(word_layout::whole_word_units(factor * auto_line_unit))
                                        : number(twips(factor * m_.sizes[kind]));
    const std::string_view jc = bands.align ? justification(word_layout::band_alignment(*bands.align)) : jc_;
    out_ += "<w:p><w:pPr>" + paragraph_style_reference(kind) + R"(<w:spacing w:after=")" +
            number(twips(word_layout::gap_after(bands, kind, m_))) + R"(" w:line=")" + line + R"(" w:lineRule=")" +
            (bands.size ? "auto" : "exact") + R"("/><w:ind w:firstLine=")" +
            number(twips(word_layout::first_line_indent(bands, kind, m_))) + R"(" w:left=")" + side +
            R"(" w:right=")" + side + R"("/><w:jc w:val=")" + std::string(jc) + R"("/></w:pPr>)";
  }

  void write_runs(int kind, const manuscript_style::BlockLine& block, std::size_t text_start) {
    std::size_t position = text_start;
    std::size_t counted = 0;  // bytes of the paragraph text before `position`
    for (const manuscript_style::EmphasisRun& run : manuscript_style::emphasis_runs(block.text, block.code)) {
      if (run.start >= run.end) continue;
      position += text::utf16_units(block.text.substr(counted, run.start - counted));
      const std::string_view run_text = block.text.substr(run.start, run.end - run.start);
      const std::size_t units = text::utf16_units(run_text);
      for (const typography::SizeRun& piece : typography::size_runs(run_text, position, units, styles_)) {
        if (piece.size || run.bold || run.italic) {
          out_ += run_opener(kind, run.bold, run.italic, piece.size.value_or(m_.sizes[kind]));
        } else {
          out_ += run_openers_[kind];
        }
        append_safe_text(out_, piece.text);
        out_ += run_end;
      }
      position += units;
      counted = run.end;
    }
  }

  const model::WordStyle& style_;
  const model::Styles& styles_;
  std::span<const std::size_t> title_starts_;
  const word_layout::PageMetrics m_;
  const std::string_view jc_;
  std::array<std::string, level_count> paragraph_openers_;
  std::array<std::string, level_count> run_openers_;
  std::string out_;
};

}  // namespace

std::expected<std::string, std::string> write_docx(std::string_view text, const model::WordStyle& style,
                                                  const model::Styles& styles,
                                                  std::span<const std::size_t> title_starts) {
  DocumentWriter writer(style, styles, title_starts);
  const std::string document = writer.write(text);
  const std::string styles_xml = styles_part(writer.metrics(), style.align, !title_starts.empty());
  const ZipEntry entries[] = {
      {"[Content_Types].xml", content_types_part()},
      {"_rels/.rels", package_relationships_part()},
      {"word/document.xml", document},
      {"word/styles.xml", styles_xml},
      {"word/_rels/document.xml.rels", document_relationships_part()},
  };
  return write_zip(entries);
}

}  // namespace penwick::publish
