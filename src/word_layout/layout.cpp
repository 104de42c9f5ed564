// Sections: the style in force for a paragraph, its visible text and pieces,
// its lines with their runs, and the page stacking around them.
#include <algorithm>

#include "manuscript_style/manuscript_style.hpp"
#include "text/utf8.hpp"
#include "typography/styles.hpp"
#include "word_layout/layout.hpp"
#include "word_layout/paragraph_style.hpp"

namespace penwick::word_layout {
namespace {

// Rounding slack at the page bottom, so a line that ends exactly there fits.
constexpr double bottom_slack = 0.001;

// A stretch of a paragraph's visible text with one style.
struct Piece {
  std::optional<double> size;
  std::size_t start = 0;  // visible positions
  std::size_t end = 0;
  std::size_t source = 0;
  bool bold = false;
  bool italic = false;
};

// What the bands (or their absence) give one paragraph.
struct ParagraphStyle {
  double width = 0;
  double margin = 0;
  double indent = 0;
  double line_factor = 0;
  double gap = 0;
  std::optional<model::Align> align;
};

// One paragraph between two "\n", as the line building needs it.
struct Paragraph {
  std::size_t start = 0;        // source position P
  std::size_t title_start = 0;  // source position T of the classified text
  int level = 0;
  bool rule = false;
  ParagraphStyle style;
  std::size_t text_begin = 0;  // byte offset of its visible text in the layout's text
  std::size_t visible_units = 0;
};

class Layouter {
 public:
  Layouter(const model::WordStyle& style, const model::Styles& styles, bool title_line)
      : style_(style), styles_(styles), title_line_(title_line) {
    result_.metrics = page_metrics(style);
    const PageMetrics& m = result_.metrics;
    content_width_ = m.width - 2 * m.margin_x;
    bottom_limit_ = m.height - m.margin_y + bottom_slack;
    y_ = m.margin_y;
    result_.page_lines = {0};
    result_.starts = {0};
    result_.flow = {0};
  }

  std::expected<PreparedLayout, std::string> run(std::string_view text, const std::atomic<bool>& cancelled) {
    reserve_for(text);
    std::string failure;
    manuscript_style::for_each_line(text, [&](std::string_view paragraph) {
      if (cancelled.load(std::memory_order_relaxed)) {
        failure = preview_cancelled;
      } else if (auto laid = lay_out_paragraph(paragraph); !laid) {
        failure = std::move(laid.error());
      }
      return failure.empty();
    });
    if (!failure.empty()) return std::unexpected(std::move(failure));
    result_.flow.push_back(flow_);
    return std::move(result_);
  }

 private:
  // Room for the whole result up front: the text never outgrows the input, and
  // the line and run estimates only reserve address space, which costs no
  // memory until used, while growing by copying would touch it all twice.
  void reserve_for(std::string_view text) {
    const std::size_t paragraphs = static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1;
    const std::size_t lines = paragraphs + text.size() / 32;
    result_.text.reserve(text.size());
    result_.lines.reserve(lines);
    result_.runs.reserve(lines);
  }

  std::expected<void, std::string> lay_out_paragraph(std::string_view line) {
    const PageMetrics& m = result_.metrics;
    const manuscript_style::BlockLine block = manuscript_style::classify_line(line, fence_);
    Paragraph paragraph;
    paragraph.start = start_;
    paragraph.level = start_ == 0 && title_line_ ? title_level : block.level;
    paragraph.rule = block.rule && paragraph.level != title_level;
    // What the classifier dropped before a heading's title is ASCII: bytes are units.
    paragraph.title_start = start_ + (line.size() - block.text.size());
    const std::size_t units = text::utf16_units(line);
    paragraph.style = style_in_force(paragraph.level, start_, start_ + units + 1);
    paragraph.text_begin = result_.text.size();
    pieces_.clear();
    spans_.clear();
    if (!paragraph.rule) collect_pieces(block, paragraph);
    paragraph.visible_units = pieces_.empty() ? 0 : pieces_.back().end;

    const std::string_view visible = std::string_view(result_.text).substr(paragraph.text_begin);
    const std::vector<std::size_t> ends =
        visible.empty() ? std::vector<std::size_t>{0}
                        : break_lines(m.sizes[paragraph.level], visible, spans_, paragraph.style.width,
                                      paragraph.style.indent);
    if (auto added = add_lines(paragraph, visible, ends); !added) return added;

    y_ += paragraph.style.gap;
    flow_ += paragraph.style.gap;
    start_ += units + 1;
    return {};
  }

  ParagraphStyle style_in_force(int level, std::size_t from, std::size_t to) const {
    const PageMetrics& m = result_.metrics;
    const ParagraphBands bands = paragraph_bands(styles_, from, to);
    ParagraphStyle s;
    s.width = bands.width ? std::min(*bands.width, widest_column(m)) : content_width_;
    s.margin = (m.width - s.width) / 2;
    s.indent = first_line_indent(bands, level, m);
    s.line_factor = line_factor(bands, level, style_);
    s.gap = gap_after(bands, level, m);
    if (bands.align) s.align = band_alignment(*bands.align);
    return s;
  }

  // Appends the paragraph's visible text and cuts it into pieces at emphasis
  // and size-band edges; bold, italic or sized pieces become styled spans.
  void collect_pieces(const manuscript_style::BlockLine& block, const Paragraph& paragraph) {
    std::size_t source = paragraph.title_start;
    std::size_t visible = 0;
    std::size_t previous_end = 0;
    for (const manuscript_style::EmphasisRun& run : manuscript_style::emphasis_runs(block.text, block.code)) {
      source += text::utf16_units(block.text.substr(previous_end, run.start - previous_end));  // matched delimiters
      previous_end = run.end;
      const std::string_view run_text = block.text.substr(run.start, run.end - run.start);
      result_.text += run_text;
      const std::size_t run_units = text::utf16_units(run_text);
      const auto sized = typography::size_runs(run_text, source, run_units, styles_);
      for (const typography::SizeRun& part : sized) {
        const std::size_t units = sized.size() == 1 ? run_units : text::utf16_units(part.text);
        pieces_.push_back({part.size, visible, visible + units, source, run.bold, run.italic});
        if (run.bold || run.italic || part.size) {
          spans_.push_back({visible, units, run.bold, run.italic, part.size.value_or(0.0)});
        }
        visible += units;
        source += units;
      }
    }
  }

  bool has_formatting() const {
    return pieces_.size() > 1 || (pieces_.size() == 1 && !spans_.empty());
  }

  // The tallest font over [begin, end): sizes from bands, the level's elsewhere.
  double line_font_size(int level, std::size_t first_piece, std::size_t end) const {
    const double level_size = result_.metrics.sizes[level];
    if (spans_.empty()) return level_size;
    std::optional<double> tallest;
    for (std::size_t i = first_piece; i < pieces_.size() && pieces_[i].start < end; ++i) {
      tallest = std::max(tallest.value_or(0.0), pieces_[i].size.value_or(level_size));
    }
    return tallest.value_or(level_size);
  }

  void start_page_if_full(double height, std::size_t page_start) {
    const bool page_has_lines = result_.lines.size() > result_.page_lines.back();
    if (y_ + height <= bottom_limit_ || !page_has_lines) return;
    result_.page_lines.push_back(result_.lines.size());
    result_.starts.push_back(page_start);
    result_.flow.push_back(flow_);
    y_ = result_.metrics.margin_y;
  }

  void add_runs(std::size_t first_piece, std::size_t begin, std::size_t end) {
    for (std::size_t i = first_piece; i < pieces_.size() && pieces_[i].start < end; ++i) {
      const Piece& piece = pieces_[i];
      const std::size_t a = std::max(piece.start, begin);
      const std::size_t z = std::min(piece.end, end);
      result_.runs.push_back({a - begin, z - begin, piece.source + (a - piece.start), piece.bold, piece.italic,
                              piece.size});
    }
  }

  std::expected<void, std::string> add_lines(const Paragraph& paragraph, std::string_view visible,
                                             const std::vector<std::size_t>& ends) {
    const bool formatted = has_formatting();
    std::size_t begin = 0;        // visible position of the line's start
    std::size_t begin_byte = 0;   // and its byte offset in `visible`
    std::size_t first_piece = 0;
    for (const std::size_t end : ends) {
      while (first_piece < pieces_.size() && pieces_[first_piece].end <= begin) ++first_piece;
      const std::size_t from = first_piece < pieces_.size()
                                   ? pieces_[first_piece].source + (begin - pieces_[first_piece].start)
                                   : paragraph.title_start;
      const double height =
          in_whole_twips(line_font_size(paragraph.level, first_piece, end) * paragraph.style.line_factor);
      start_page_if_full(height, begin == 0 ? paragraph.start : from);

      const std::size_t runs_begin = result_.runs.size();
      if (formatted) add_runs(first_piece, begin, end);
      auto end_byte = byte_offset(visible, begin_byte, begin, end);
      if (!end_byte) return std::unexpected(std::string(line_break_mismatch));

      const ParagraphStyle& s = paragraph.style;
      result_.lines.push_back({.row = {height, s.margin, s.indent, s.align},
                               .text_begin = paragraph.text_begin + begin_byte,
                               .text_end = paragraph.text_begin + *end_byte,
                               .runs_begin = runs_begin,
                               .runs_end = result_.runs.size(),
                               .from = from,
                               .top = y_,
                               .level = paragraph.level,
                               .first = begin == 0,
                               .last = end == paragraph.visible_units,
                               .rule = paragraph.rule});
      y_ += height;
      flow_ += height;
      begin = end;
      begin_byte = *end_byte;
    }
    if (begin != paragraph.visible_units) return std::unexpected(std::string(line_break_mismatch));
    return {};
  }

  // The byte offset of visible position `target`, walking on from a known
  // (byte, position) pair; none when it falls inside a character or past the end.
  static std::optional<std::size_t> byte_offset(std::string_view visible, std::size_t byte, std::size_t position,
                                                std::size_t target) {
    while (position < target && byte < visible.size()) {
      const auto lead = static_cast<unsigned char>(visible[byte]);
      position += lead >= 0xF0 ? 2 : 1;
      byte += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    if (position != target) return std::nullopt;
    return byte;
  }

  const model::WordStyle& style_;
  const model::Styles& styles_;
  const bool title_line_;
  double content_width_ = 0;
  double bottom_limit_ = 0;

  manuscript_style::FenceState fence_;
  std::size_t start_ = 0;
  double y_ = 0;
  double flow_ = 0;
  std::vector<Piece> pieces_;  // of the paragraph being laid out
  std::vector<StyledSpan> spans_;
  PreparedLayout result_;
};

}  // namespace

std::expected<PreparedLayout, std::string> layout_lines(std::string_view text, const model::WordStyle& style,
                                                        const model::Styles& styles, bool title_line,
                                                        const std::atomic<bool>& cancelled) {
  return Layouter(style, styles, title_line).run(text, cancelled);
}

}  // namespace penwick::word_layout
