/*
 * Slices one page out of a prepared layout and writes it as the preview's JSON array. `page_lines`
 * takes the lines from this page's first line index up to the next page's, and gives each line
 * views of its byte range in the shared text and its index range in the shared runs. `write_page`
 * passes each view to `write_line`, which nests the row object and the run objects. The views
 * borrow from the layout and must not outlive it.
 */
#include "word_layout/layout.hpp"

namespace penwick::word_layout {
namespace {

void write_row(const RowLayout& row, json::JsonWriter& out) {
  out.begin_object();
  out.key("height");
  out.number(row.height);
  out.key("margin");
  out.number(row.margin);
  out.key("indent");
  out.number(row.indent);
  out.key("align");
  // Null, not a missing key, when the paragraph has no alignment band.
  if (row.align) {
    out.string(model::align_name(*row.align));
  } else {
    out.null();
  }
  out.end_object();
}

void write_run(const Run& run, json::JsonWriter& out) {
  out.begin_object();
  out.key("start");
  out.unsigned_integer(run.start);
  out.key("end");
  out.unsigned_integer(run.end);
  out.key("source");
  out.unsigned_integer(run.source);
  out.key("bold");
  out.boolean(run.bold);
  out.key("italic");
  out.boolean(run.italic);
  // Unlike "align", a run with no size band leaves out the "size" key entirely.
  if (run.size) {
    out.key("size");
    out.number(*run.size);
  }
  out.end_object();
}

void write_line(const PageLine& line, json::JsonWriter& out) {
  out.begin_object();
  out.key("layout");
  write_row(line.row, out);
  out.key("text");
  out.string(line.text);
  out.key("from");
  out.unsigned_integer(line.from);
  out.key("top");
  out.number(line.top);
  out.key("level");
  out.unsigned_integer(static_cast<std::uint64_t>(line.level));
  out.key("first");
  out.boolean(line.first);
  out.key("last");
  out.boolean(line.last);
  out.key("rule");
  out.boolean(line.rule);
  out.key("runs");
  out.begin_array();
  for (const Run& run : line.runs) write_run(run, out);
  out.end_array();
  out.end_object();
}

}  // namespace

// `page` must be below the page count. The last page runs to the end of all lines, because
// page_lines holds only each page's first index.
std::vector<PageLine> page_lines(const PreparedLayout& layout, std::size_t page) {
  const std::size_t begin = layout.page_lines[page];
  const std::size_t end = page + 1 < layout.page_count() ? layout.page_lines[page + 1] : layout.lines.size();
  std::vector<PageLine> lines;
  lines.reserve(end - begin);
  const std::string_view text = layout.text;
  const std::span<const Run> runs = layout.runs;
  for (std::size_t i = begin; i < end; ++i) {
    const LayoutLine& line = layout.lines[i];
    lines.push_back({line.row, text.substr(line.text_begin, line.text_end - line.text_begin), line.from, line.top,
                     line.level, line.first, line.last, line.rule,
                     runs.subspan(line.runs_begin, line.runs_end - line.runs_begin)});
  }
  return lines;
}

void write_page(const PreparedLayout& layout, std::size_t page, json::JsonWriter& out) {
  out.begin_array();
  for (const PageLine& line : page_lines(layout, page)) write_line(line, out);
  out.end_array();
}

}  // namespace penwick::word_layout
