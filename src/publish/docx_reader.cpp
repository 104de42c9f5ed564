// The styles part is read first (docx_styles.cpp), then one pass over the
// document part builds the lines; it sees the current formatting only, never
// the former one that tracked changes keep. Sections:
//   runs, paragraphs and their marks
//   line starts that Markdown would read as code
//   the document walk: paragraph and run state, the tag table, shown text
//   and ruby, closing runs and paragraphs, paragraphs that join the next
//   (drop caps, deleted paragraph marks), paragraphs that show nothing,
//   rules
#include "publish/docx_reader.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/file_system.hpp"
#include "publish/alternate_content.hpp"
#include "publish/docx_styles.hpp"
#include "publish/emphasis_marks.hpp"
#include "publish/formatting_history.hpp"
#include "publish/xml_events.hpp"
#include "publish/zip_reader.hpp"

namespace penwick::publish {
namespace {

bool is_named(const char* attribute_value, std::string_view wanted) {
  return attribute_value != nullptr && attribute_value == wanted;
}

// The formatting of the run being read: its character style's, and its own
// where it sets any, which wins. A paragraph's mark has formatting of its
// own, read the same way.
struct Run {
  std::size_t start = 0;  // byte position in the paragraph's text
  RunStyle style;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> hidden;

  // Hidden by the run's own setting, else by its character style's chain,
  // else by that of `paragraph_hiding`, its paragraph style's.
  [[nodiscard]] bool hidden_in(std::optional<bool> paragraph_hiding) const {
    return hidden.value_or(style.hidden.value_or(paragraph_hiding.value_or(false)));
  }
};

// What one paragraph gathers. Paragraphs nest (a text box inside a run):
// the inner one is a line of its own, and the outer one goes on afterwards
// with its text and its open run as they were.
struct Paragraph {
  std::string text;
  int level = 0;
  // What the paragraph's style gives its text and its mark.
  std::optional<bool> style_hiding;
  bool rule = false;
  bool drop_cap = false;
  // A tracked change took the paragraph's mark away: the document shows
  // its text and the next paragraph's as one.
  bool mark_deleted = false;
  // The mark's own formatting (the run properties inside the paragraph's).
  Run mark;
  std::vector<Emphasis> emphasis;
  Run run;

  [[nodiscard]] bool shows(const Run& formatted) const { return !formatted.hidden_in(style_hiding); }
  [[nodiscard]] bool joins_next() const { return drop_cap || mark_deleted; }
  // Neither text nor mark shows: the paragraph is not even an empty line.
  [[nodiscard]] bool shows_nothing() const { return text.empty() && !shows(mark); }
};

// U+2011, the hyphen that does not break.
constexpr std::string_view no_break_hyphen = "\xE2\x80\x91";

// A drop cap is a frame paragraph of its own, holding the paragraph's first
// letters; "none" says the frame is no drop cap.
bool is_drop_cap(const XmlAttributes& attributes) {
  const char* drop_cap = attributes.find("dropCap");
  return drop_cap != nullptr && !is_named(drop_cap, "none");
}

// A border whose kind is "nil" or "none" is not drawn.
bool is_drawn_border(const XmlAttributes& attributes) {
  const char* kind = attributes.find("val");
  return !is_named(kind, "nil") && !is_named(kind, "none");
}

bool is_deletion(std::string_view name) { return name == "del" || name == "moveFrom"; }

// Bytes [at, at + size) of a paragraph's text to be replaced.
struct Edit {
  std::size_t at;
  std::size_t size;
  std::string replacement;
};

// Where a position of the text before `edits` (ascending, apart) lies after
// them; asked in ascending order, so the edits are passed over once. A
// position inside an edited stretch goes to the end of its replacement.
class MovedPositions {
 public:
  explicit MovedPositions(std::span<const Edit> edits) : edits_(edits) {}

  std::size_t operator()(std::size_t position) {
    for (; next_ < edits_.size() && edits_[next_].at < position; ++next_) {
      const Edit& edit = edits_[next_];
      if (position < edit.at + edit.size) return shifted(edit.at) + edit.replacement.size();
      shift_ += static_cast<std::ptrdiff_t>(edit.replacement.size()) - static_cast<std::ptrdiff_t>(edit.size);
    }
    return shifted(position);
  }

 private:
  [[nodiscard]] std::size_t shifted(std::size_t position) const {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(position) + shift_);
  }

  std::span<const Edit> edits_;
  std::size_t next_ = 0;
  std::ptrdiff_t shift_ = 0;
};

// `paragraph` with `edits` made in one pass; its emphasis moves with the
// text, and a stretch that lay wholly inside an edit is gone.
void apply_edits(Paragraph& paragraph, std::span<const Edit> edits) {
  if (edits.empty()) return;
  std::string text;
  std::size_t copied = 0;
  for (const Edit& edit : edits) {
    text.append(paragraph.text, copied, edit.at - copied);
    text += edit.replacement;
    copied = edit.at + edit.size;
  }
  text.append(paragraph.text, copied);
  paragraph.text = std::move(text);
  MovedPositions moved(edits);
  for (Emphasis& span : paragraph.emphasis) {
    span.start = moved(span.start);
    span.end = moved(span.end);
  }
  std::erase_if(paragraph.emphasis, [](const Emphasis& span) { return span.start == span.end; });
}

constexpr std::string_view line_blanks = " \t";
constexpr std::string_view ideographic_space = "\xE3\x80\x80";  // U+3000

// The indent of a line inside a paragraph as ideographic spaces, which no
// Markdown reader takes for code: two for a tab, one for each two blanks
// and one for a blank left over.
std::string ideographic_indent(std::string_view blanks) {
  const auto tabs = static_cast<std::size_t>(std::ranges::count(blanks, '\t'));
  const std::size_t spaces = blanks.size() - tabs;
  std::string indent;
  for (std::size_t i = 0; i < 2 * tabs + (spaces + 1) / 2; ++i) indent += ideographic_space;
  return indent;
}

// Lines of prose that Markdown would read as code (four blanks or a tab at a
// line's start) keep no such start. The breaks, blanks and tabs that begin
// a paragraph indent it in Word, and the manuscript's typesetting indents
// every paragraph itself: they are left out. A line after a break keeps its
// indent, as verse does, in ideographic spaces.
void with_prose_line_starts(Paragraph& paragraph) {
  const std::string_view text = paragraph.text;
  std::vector<Edit> edits;
  const std::size_t leading = std::min(text.find_first_not_of(" \t\n"), text.size());
  if (leading > 0) edits.push_back({0, leading, {}});
  for (std::size_t at = text.find('\n', leading); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    const std::size_t start = at + 1;
    const std::size_t size = std::min(text.find_first_not_of(line_blanks, start), text.size()) - start;
    if (size > 0) edits.push_back({start, size, ideographic_indent(text.substr(start, size))});
  }
  apply_edits(paragraph, edits);
}

class DocumentWalk final : public XmlHandler {
 public:
  explicit DocumentWalk(const DocxStyles& styles) : styles_(styles) {}

  std::vector<std::string> lines;

  void start(std::string_view name, const XmlAttributes&) override {
    if (name == "p") {
      open_.push_back(new_paragraph());
    } else if (name == "r") {
      Paragraph& paragraph = current();
      paragraph.run = Run{paragraph.text.size()};
    } else if (name == "t") {
      in_text_ = true;
    } else if (name == "rt") {
      in_ruby_text_ = true;
    } else if (is_deletion(name)) {
      ++deleted_depth_;
      if (in_mark_properties_) current().mark_deleted = true;
    } else if (name == "pPr") {
      in_paragraph_properties_ = true;
    } else if (name == "rPr") {
      in_mark_properties_ = in_paragraph_properties_;
    } else if (name == "pBdr") {
      in_border_ = true;
    } else if (name == "tabs") {
      in_tab_stops_ = true;
    }
  }

  void end(std::string_view name) override {
    if (name == "t") {
      in_text_ = false;
    } else if (name == "rt") {
      in_ruby_text_ = false;
    } else if (name == "ruby") {
      add_ruby_text();
    } else if (is_deletion(name)) {
      --deleted_depth_;
    } else if (name == "pPr") {
      in_paragraph_properties_ = false;
    } else if (name == "rPr") {
      in_mark_properties_ = false;
    } else if (name == "pBdr") {
      in_border_ = false;
    } else if (name == "tabs") {
      in_tab_stops_ = false;
    } else if (name == "r") {
      close_run(current());
    } else if (name == "p") {
      close_paragraph();
    }
  }

  void empty(std::string_view name, const XmlAttributes& attributes) override {
    Paragraph& paragraph = current();
    Run& formatted = in_mark_properties_ ? paragraph.mark : paragraph.run;
    if (name == "p") {
      close_paragraph(new_paragraph());
    } else if (name == "b") {
      formatted.bold = switched_on(attributes);
    } else if (name == "i") {
      formatted.italic = switched_on(attributes);
    } else if (name == "vanish") {
      formatted.hidden = switched_on(attributes);
    } else if (name == "rStyle") {
      formatted.style = styles_.run_style(attributes.find("val"));
    } else if (name == "br" || name == "cr") {
      add_shown("\n");
    } else if (name == "tab") {
      if (!in_tab_stops_) add_shown("\t");
    } else if (name == "noBreakHyphen") {
      add_shown(no_break_hyphen);
    } else if (is_deletion(name)) {
      if (in_mark_properties_) paragraph.mark_deleted = true;
    } else if (name == "bottom") {
      if (in_border_ && is_drawn_border(attributes)) paragraph.rule = true;
    } else if (name == "framePr") {
      paragraph.drop_cap = is_drop_cap(attributes);
    } else if (name == "pStyle") {
      if (const char* id = attributes.find("val")) {
        paragraph.level = styles_.heading_level(id);
        paragraph.style_hiding = styles_.paragraph_hiding(id);
      }
    }
  }

  void text(std::string_view text) override {
    if (in_text_) add_shown(text);
  }

  // A paragraph that would join one after it, and has none, is a line of
  // its own.
  void finish() { add_held_from(0); }

 private:
  // Text outside every paragraph gathers here and is never written.
  Paragraph& current() { return open_.empty() ? outside_ : open_.back(); }

  // Until its properties name a style, a paragraph is in the default one.
  Paragraph new_paragraph() const { return Paragraph{.style_hiding = styles_.paragraph_hiding(nullptr)}; }

  // Characters the document shows: neither deleted nor hidden. Ruby text
  // waits for the end of its base.
  void add_shown(std::string_view characters) {
    Paragraph& paragraph = current();
    if (deleted_depth_ > 0 || !paragraph.shows(paragraph.run)) return;
    (in_ruby_text_ ? ruby_text_ : paragraph.text) += characters;
  }

  // Ruby text reads after its base, in full-width parentheses.
  void add_ruby_text() {
    if (ruby_text_.empty()) return;
    current().text += "\uFF08" + std::exchange(ruby_text_, {}) + "\uFF09";
  }

  // The runs of a ruby sit inside a run: once one closes, what its outer run
  // adds after it is new and unformatted.
  static void close_run(Paragraph& paragraph) {
    const Run run = std::exchange(paragraph.run, Run{paragraph.text.size()});
    if (paragraph.text.size() == run.start) return;
    const bool bold = run.bold.value_or(run.style.bold);
    const bool italic = run.italic.value_or(run.style.italic);
    if (bold || italic) paragraph.emphasis.push_back({run.start, paragraph.text.size(), bold, italic});
  }

  void close_paragraph() {
    if (open_.empty()) return;
    Paragraph paragraph = std::move(open_.back());
    open_.pop_back();
    close_paragraph(std::move(paragraph));
  }

  // A paragraph that joins the next one (a drop cap, one whose mark was
  // deleted) is held until the next paragraph at its own depth closes: a
  // paragraph in a text box of that one is a line of its own before it, and
  // may itself wait for the next in its box meanwhile.
  void close_paragraph(Paragraph paragraph) {
    const std::size_t depth = open_.size();
    add_held_from(depth + 1);
    // A paragraph held at this depth waits on for one that shows.
    if (paragraph.shows_nothing()) return;
    if (!held_.empty() && held_.back().depth == depth) {
      paragraph = joined(std::move(held_.back().paragraph), std::move(paragraph));
      held_.pop_back();
    }
    if (paragraph.joins_next()) {
      held_.push_back({depth, std::move(paragraph)});
      return;
    }
    add_paragraph(std::move(paragraph));
  }

  // Paragraphs held at `depth` or deeper are lines of their own, in order:
  // their box closed before a paragraph to join them came.
  void add_held_from(std::size_t depth) {
    const auto first = std::ranges::find_if(held_, [depth](const Held& held) { return held.depth >= depth; });
    for (auto held = first; held != held_.end(); ++held) add_paragraph(std::move(held->paragraph));
    held_.erase(first, held_.end());
  }

  // The text of `first` before that of `paragraph`, which keeps its own
  // properties: its mark is the one that stays.
  static Paragraph joined(Paragraph first, Paragraph paragraph) {
    const std::size_t shift = first.text.size();
    for (Emphasis& span : paragraph.emphasis) {
      span.start += shift;
      span.end += shift;
      first.emphasis.push_back(span);
    }
    paragraph.text.insert(0, first.text);
    paragraph.emphasis = std::move(first.emphasis);
    return paragraph;
  }

  // Inside a heading bold alone adds no marks.
  void add_paragraph(Paragraph paragraph) {
    with_prose_line_starts(paragraph);
    if (paragraph.rule && paragraph.text.empty()) return add_rule();
    const bool heading = paragraph.level >= 1 && paragraph.level <= deepest_heading;
    if (heading) {
      for (Emphasis& span : paragraph.emphasis) span.bold = false;
    }
    std::string text = with_emphasis_marks(paragraph.text, paragraph.emphasis);
    if (heading) text.insert(0, std::string(static_cast<std::size_t>(paragraph.level), '#') + ' ');
    add_line(std::move(text));
  }

  // A rule stands between blank lines, as the editor writes one: a line of
  // text right above "---" would read as a heading over it.
  void add_rule() {
    if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
    lines.emplace_back("---");
    after_rule_ = true;
  }

  void add_line(std::string line) {
    if (after_rule_ && !line.empty()) lines.emplace_back();
    after_rule_ = false;
    lines.push_back(std::move(line));
  }

  const DocxStyles& styles_;
  std::vector<Paragraph> open_;
  Paragraph outside_;
  // Paragraphs waiting to join the next at their depth, the deepest last.
  struct Held {
    std::size_t depth;
    Paragraph paragraph;
  };
  std::vector<Held> held_;
  std::string ruby_text_;
  bool in_text_ = false;
  bool in_ruby_text_ = false;
  bool in_paragraph_properties_ = false;
  bool in_mark_properties_ = false;
  bool in_border_ = false;
  bool in_tab_stops_ = false;
  bool after_rule_ = false;
  long deleted_depth_ = 0;
};

std::string joined(const std::vector<std::string>& lines) {
  std::size_t size = lines.size();
  for (const std::string& line : lines) size += line.size();
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    if (&line != &lines.front()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

std::expected<std::string, std::string> docx_to_markdown(std::string_view container) {
  auto document = read_zip_entry(container, "word/document.xml");
  if (!document) return std::unexpected(document.error());
  if (!*document) return std::unexpected(std::string(missing_word_document));
  auto styles_part = read_zip_entry(container, "word/styles.xml");
  if (!styles_part) return std::unexpected(styles_part.error());

  DocxStyles styles;
  if (*styles_part) {
    auto read = read_docx_styles(**styles_part);
    if (!read) return std::unexpected(read.error());
    styles = std::move(*read);
  }
  DocumentWalk walk(styles);
  FormattingHistoryFilter current_formatting(walk);
  AlternateContentFilter one_branch_each(current_formatting);
  if (auto walked = walk_xml(**document, one_branch_each); !walked) return std::unexpected(walked.error());
  walk.finish();
  return joined(walk.lines);
}

std::expected<std::string, std::string> read_docx(const std::filesystem::path& path) {
  auto bytes = platform::read_regular_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  return docx_to_markdown(*bytes);
}

}  // namespace penwick::publish
