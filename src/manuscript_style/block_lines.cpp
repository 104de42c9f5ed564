/*
 * Classifies single Markdown lines as indented or fenced code, ATX headings, thematic breaks or
 * plain text, carrying fence state from line to line through a FenceState the caller owns.
 * classify_line tests in a fixed order: indented code first, then fence markers, which open or
 * close the fence, then lines inside an open fence or starting with a tab, then headings, then
 * rules. atx_heading runs the same heading test without looking at fences. Every text returned is
 * a slice of the line given.
 */
#include <algorithm>

#include "manuscript_style/manuscript_style.hpp"
#include "text/utf8.hpp"

namespace penwick::manuscript_style {
namespace {

// Four or more leading spaces make indented code, so a fence, heading or rule may be indented by
// at most three.
constexpr std::size_t code_indent = 4;
constexpr std::size_t shortest_fence = 3;
constexpr std::size_t deepest_heading = 6;
constexpr std::size_t shortest_rule = 3;

// Counts spaces only, not tabs. An all-space line counts whole ("   " gives 3, its size), which is
// why callers test indent < line.size() before reading a marker.
std::size_t leading_spaces(std::string_view line) {
  const std::size_t first_other = line.find_first_not_of(' ');
  return first_other == std::string_view::npos ? line.size() : first_other;
}

// Needs from < line.size(). For example, "```js" from 0 gives 3.
std::size_t run_length(std::string_view line, std::size_t from) {
  const std::size_t end = line.find_first_not_of(line[from], from);
  return (end == std::string_view::npos ? line.size() : end) - from;
}

// Decodes code points, so white space as text::is_white_space judges it, not only ASCII, may
// follow a closing fence.
bool only_white_space(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    if (!text::is_white_space(text::next_code_point(text, offset))) return false;
  }
  return true;
}

BlockLine literal(std::string_view line) { return {.text = line, .code = true}; }

// Opens a fence, or closes the open one when the line repeats its marker at
// least as often with nothing but white space after it.
void step_fence(std::string_view line, std::size_t at, std::size_t run, FenceState& fence) {
  const char c = line[at];
  // A closed fence opens with this line's marker and length. For example, "````" sets length 4, so
  // a later "```" does not close it. A line that neither opens nor closes the fence leaves the
  // state unchanged.
  if (!fence.open) {
    fence = {.open = true, .marker = c, .length = run};
  } else if (c == fence.marker && run >= fence.length && only_white_space(line.substr(at + run))) {
    fence = {};
  }
}

// The heading whose "#" marks begin at `at` (after at most three spaces).
AtxHeading heading_at(std::string_view line, std::size_t at) {
  // No "#" at `at` (or `at` past the end) means no heading, and so do seven or more marks.
  const std::size_t marks = at < line.size() && line[at] == '#' ? run_length(line, at) : 0;
  if (marks == 0 || marks > deepest_heading) return {0, line};
  const std::size_t after = at + marks;
  // The marks must end the line or be followed by a space or tab. "#title" is no heading, while
  // "##" alone is a level-2 heading with an empty title.
  if (after < line.size() && line[after] != ' ' && line[after] != '\t') return {0, line};
  const std::size_t title = line.find_first_not_of(" \t", after);
  // The empty title is the empty slice at the line's end, so it is still part of the line.
  // Trailing "#" marks stay in the title.
  return {static_cast<int>(marks), title == std::string_view::npos ? line.substr(line.size()) : line.substr(title)};
}

bool is_thematic_break(std::string_view line, std::size_t at) {
  const char c = line[at];
  if (c != '*' && c != '-' && c != '_') return false;
  const std::string_view rest = line.substr(at);
  // Allowing '\r' lets CRLF lines count. For example, "- - -" holds three marks and is a rule,
  // while "--" holds two and stays plain.
  const bool only_marks = std::ranges::all_of(rest, [c](char b) { return b == c || b == ' ' || b == '\t' || b == '\r'; });
  return only_marks && static_cast<std::size_t>(std::ranges::count(rest, c)) >= shortest_rule;
}

}  // namespace

BlockLine classify_line(std::string_view line, FenceState& fence) {
  const std::size_t indent = leading_spaces(line);
  // Indented code never opens or closes a fence.
  if (indent >= code_indent) return literal(line);
  // An all-space line has no marker to test here.
  if (indent < line.size()) {
    const char c = line[indent];
    const std::size_t run = run_length(line, indent);
    // Both opening and closing fence lines are literal. So is a fence of the other marker, or a
    // shorter one, met inside an open fence, since step_fence leaves the state as it was.
    if ((c == '`' || c == '~') && run >= shortest_fence) {
      step_fence(line, indent, run, fence);
      return literal(line);
    }
  }
  // A line starting with a tab counts as indented code, so it is never seen as a heading or rule.
  if (fence.open || line.starts_with('\t')) return literal(line);
  if (const AtxHeading heading = heading_at(line, indent); heading.level > 0) {
    return {.text = heading.title, .level = heading.level};
  }
  // Headings are tested first. A line of marks that is no heading can still be a rule.
  if (indent < line.size() && is_thematic_break(line, indent)) return {.text = line, .rule = true};
  return {.text = line};
}

// A line indented four or more is no heading here either, even though no fence state is consulted.
AtxHeading atx_heading(std::string_view line) {
  const std::size_t indent = leading_spaces(line);
  if (indent >= code_indent) return {0, line};
  return heading_at(line, indent);
}

}  // namespace penwick::manuscript_style
