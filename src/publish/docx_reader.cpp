// Two walks: the styles part gives which style ids are headings, then one
// pass over the document part builds the lines. Sections:
//   small decimal numbers and heading style names
//   the styles walk
//   the document walk: paragraph and run state, the tag table, closing runs
//   and paragraphs
#include "publish/docx_reader.hpp"

#include <unordered_map>
#include <vector>

#include "platform/file_system.hpp"
#include "publish/alternate_content.hpp"
#include "publish/xml_events.hpp"
#include "publish/zip_reader.hpp"

namespace penwick::publish {
namespace {

constexpr int deepest_heading = 6;
constexpr int deepest_outline_level = 5;  // outline levels count from 0

// `text` as an unsigned decimal number (digits only, one optional leading
// "+", leading zeros allowed) when it is at most `largest`.
std::optional<int> decimal_at_most(std::string_view text, int largest) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > largest) return std::nullopt;
  }
  return value;
}

// Only ASCII letters matter: every character that full lower-casing turns
// into one of the prefix's letters or a digit is ASCII already.
std::string folded_style_name(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    if (c == ' ' || c == '_') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

bool is_named(const char* attribute_value, std::string_view wanted) {
  return attribute_value != nullptr && attribute_value == wanted;
}

// Style id -> heading level, from the style's name or its outline level,
// whichever comes later in the part. Inheritance is not followed.
using StyleLevels = std::unordered_map<std::string, int>;

class StylesWalk final : public XmlHandler {
 public:
  StyleLevels levels;

  void start(std::string_view name, const XmlAttributes& attributes) override {
    if (name != "style") return;
    const char* id = attributes.find("styleId");
    style_id_ = id != nullptr ? id : "";
  }
  void end(std::string_view name) override {
    if (name == "style") style_id_.clear();
  }
  void empty(std::string_view name, const XmlAttributes& attributes) override {
    const char* value = attributes.find("val");
    if (name == "name") {
      if (const int level = style_heading_level(value != nullptr ? value : ""); level > 0) levels[style_id_] = level;
    } else if (name == "outlineLvl" && value != nullptr) {
      if (const auto outline = decimal_at_most(value, deepest_outline_level)) levels[style_id_] = *outline + 1;
    }
  }
  void text(std::string_view) override {}

 private:
  std::string style_id_;
};

// What one paragraph gathers. Paragraphs nest (a text box inside a run):
// the inner one is a line of its own, and the outer one goes on afterwards
// with its text and its open run as they were.
struct Paragraph {
  std::string text;
  int level = 0;
  bool rule = false;
  std::size_t run_start = 0;
  bool bold = false;
  bool italic = false;
};

// A "b" or "i" switches its formatting on unless its value says off.
bool switched_on(const XmlAttributes& attributes) {
  const char* value = attributes.find("val");
  return !(is_named(value, "false") || is_named(value, "off") || is_named(value, "0"));
}

class DocumentWalk final : public XmlHandler {
 public:
  explicit DocumentWalk(const StyleLevels& styles) : styles_(styles) {}

  std::vector<std::string> lines;

  void start(std::string_view name, const XmlAttributes&) override {
    if (name == "p") {
      open_.emplace_back();
    } else if (name == "r") {
      Paragraph& paragraph = current();
      paragraph.run_start = paragraph.text.size();
      paragraph.bold = paragraph.italic = false;
    } else if (name == "t") {
      in_text_ = true;
    } else if (name == "del") {
      ++deleted_depth_;
    } else if (name == "pBdr") {
      in_border_ = true;
    } else if (name == "tabs") {
      in_tab_stops_ = true;
    }
  }

  void end(std::string_view name) override {
    if (name == "t") {
      in_text_ = false;
    } else if (name == "del") {
      --deleted_depth_;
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
    if (name == "p") {
      lines.emplace_back();
    } else if (name == "b") {
      paragraph.bold = paragraph.bold || switched_on(attributes);
    } else if (name == "i") {
      paragraph.italic = paragraph.italic || switched_on(attributes);
    } else if (name == "br") {
      paragraph.text += '\n';
    } else if (name == "tab") {
      if (!in_tab_stops_) paragraph.text += '\t';
    } else if (name == "bottom") {
      if (in_border_) paragraph.rule = true;
    } else if (name == "pStyle") {
      if (const char* id = attributes.find("val")) paragraph.level = level_of_style(id);
    }
  }

  void text(std::string_view text) override {
    if (in_text_ && deleted_depth_ == 0) current().text += text;
  }

 private:
  // Text outside every paragraph gathers here and is never written.
  Paragraph& current() { return open_.empty() ? outside_ : open_.back(); }

  int level_of_style(const std::string& id) const {
    const auto known = styles_.find(id);
    return known != styles_.end() ? known->second : style_heading_level(id);
  }

  // Encloses what the run added in its marks; inside a heading bold alone
  // adds none.
  static void close_run(Paragraph& paragraph) {
    if (paragraph.text.size() == paragraph.run_start) return;
    std::string_view mark;
    if (paragraph.level == 0 && paragraph.bold) {
      mark = paragraph.italic ? "***" : "**";
    } else if (paragraph.italic) {
      mark = "*";
    }
    if (mark.empty()) return;
    paragraph.text.insert(paragraph.run_start, mark);
    paragraph.text += mark;
  }

  void close_paragraph() {
    if (open_.empty()) return;
    Paragraph paragraph = std::move(open_.back());
    open_.pop_back();
    if (paragraph.rule && paragraph.text.empty()) {
      lines.emplace_back("---");
    } else if (paragraph.level >= 1 && paragraph.level <= deepest_heading) {
      lines.push_back(std::string(static_cast<std::size_t>(paragraph.level), '#') + ' ' + paragraph.text);
    } else {
      lines.push_back(std::move(paragraph.text));
    }
  }

  const StyleLevels& styles_;
  std::vector<Paragraph> open_;
  Paragraph outside_;
  bool in_text_ = false;
  bool in_border_ = false;
  bool in_tab_stops_ = false;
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

int style_heading_level(std::string_view name) {
  const std::string folded = folded_style_name(name);
  std::string_view rest = folded;
  if (rest.starts_with("heading")) {
    rest.remove_prefix(std::string_view("heading").size());
  } else if (rest.starts_with("标题")) {
    rest.remove_prefix(std::string_view("标题").size());
  } else {
    return 0;
  }
  const auto level = decimal_at_most(rest, deepest_heading);
  return level.value_or(0);
}

std::expected<std::string, std::string> docx_to_markdown(std::string_view container) {
  auto document = read_zip_entry(container, "word/document.xml");
  if (!document) return std::unexpected(document.error());
  if (!*document) return std::unexpected(std::string(missing_word_document));
  auto styles_part = read_zip_entry(container, "word/styles.xml");
  if (!styles_part) return std::unexpected(styles_part.error());

  StylesWalk styles;
  if (*styles_part) {
    if (auto walked = walk_xml(**styles_part, styles); !walked) return std::unexpected(walked.error());
  }
  DocumentWalk walk(styles.levels);
  AlternateContentFilter one_branch_each(walk);
  if (auto walked = walk_xml(**document, one_branch_each); !walked) return std::unexpected(walked.error());
  return joined(walk.lines);
}

std::expected<std::string, std::string> read_docx(const std::filesystem::path& path) {
  auto bytes = platform::read_regular_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  return docx_to_markdown(*bytes);
}

}  // namespace penwick::publish
