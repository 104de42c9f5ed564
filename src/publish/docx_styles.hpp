// What the styles part of a Word document tells its reader: which styles make
// headings, and the bold, italic and hiding a style gives the text it
// formats.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "publish/xml_events.hpp"

namespace penwick::publish {

// Headings go as deep as Markdown's six levels.
inline constexpr int deepest_heading = 6;

// The heading level a style name or style id stands for: lower-cased, without
// blanks and underscores, "heading" or "标题" followed by a decimal number
// from 1 to 6 ("Heading 2", "heading_2", "标题 3"); 0 for anything else.
[[nodiscard]] int style_heading_level(std::string_view name);

// Whether an on/off value says off: "false", "off" or "0".
[[nodiscard]] bool says_off(const char* value);

// A "b", "i" or "vanish" element switches its formatting on unless its
// value says off.
[[nodiscard]] bool switched_on(const XmlAttributes& attributes);

// What a style gives the text it formats. Bold and italic come from the
// style's own run properties. Hiding comes from them too or, where they do
// not set it, from the styles it is based on, the nearest first; none when
// no style of that chain sets it. Word's rule that a setting repeated along
// the chain toggles it is not followed: the first setting wins.
struct RunStyle {
  bool bold = false;
  bool italic = false;
  std::optional<bool> hidden;
};

class DocxStyles {
 public:
  using Levels = std::unordered_map<std::string, int>;
  using RunStyles = std::unordered_map<std::string, RunStyle>;

  DocxStyles() = default;
  // `levels`: style id -> heading level 1 to 6, for the styles that make
  // headings; `run_styles`: style id -> what the style gives, for every
  // style the part defines.
  DocxStyles(Levels levels, RunStyles run_styles, std::string default_paragraph_style)
      : levels_(std::move(levels)),
        run_styles_(std::move(run_styles)),
        default_paragraph_style_(std::move(default_paragraph_style)) {}

  // The heading level of a paragraph whose style id is `id`: the level the
  // styles part gives that style (by its name or its outline level,
  // whichever comes later in the part), else what `style_heading_level`
  // reads in the id itself. Inheritance is not followed.
  [[nodiscard]] int heading_level(const std::string& id) const;

  // What the character style `id` gives a run; nothing for none, or for an
  // id the part does not define.
  [[nodiscard]] RunStyle run_style(const char* id) const;

  // The hiding that the paragraph style `id` gives the text of its
  // paragraphs; a paragraph without a style, or with one the part does not
  // define, is in the part's default paragraph style, if it marks one.
  [[nodiscard]] std::optional<bool> paragraph_hiding(const char* id) const;

 private:
  Levels levels_;
  RunStyles run_styles_;
  std::string default_paragraph_style_;
};

// The styles of "word/styles.xml" with `part` as its text; the former
// formatting kept by tracked changes is not read, and a style without an id,
// which nothing can name, defines nothing. Errors: the XML errors of the
// part.
[[nodiscard]] std::expected<DocxStyles, std::string> read_docx_styles(std::string_view part);

}  // namespace penwick::publish
