/*
 * Builds small PDF files by hand for tests: make_pdf lays out pages of Helvetica text lines with
 * an optional gray image, and make_pdf_page builds one page from a given content stream and Type 3
 * fonts whose glyphs are filled squares. Both collect objects in a vector where index i becomes
 * object i+1. They fill the page tree's slot once the pages or fonts are known, then hand the
 * vector to pdf_file, which writes the header, each object, a cross-reference table of byte
 * offsets and a trailer. Objects name each other by those numbers, so the order of pushes fixes
 * every reference.
 */
#include "pdf_maker.hpp"

#include <cstdio>

#include "text/utf8.hpp"

namespace penwick::testing {
namespace {

// Puts a backslash before each parenthesis and backslash so the line can sit inside a PDF literal
// string; every other byte passes through unchanged.
std::string escaped(const std::string& line) {
  std::string out;
  for (const char c : line) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The image is scaled to a 200 by 200 square at (72, 400); text starts at (72, 740) with a
// 12-point font and 14-unit leading, and T* moves down one line after each line. A page with
// neither gives empty content.
std::string content_of(const PdfPage& page) {
  std::string content;
  if (page.image) content += "q 200 0 0 200 72 400 cm /Im1 Do Q\n";
  if (!page.lines.empty()) {
    content += "BT /F1 12 Tf 14 TL 72 740 Td\n";
    for (const std::string& line : page.lines) content += "(" + escaped(line) + ") Tj T*\n";
    content += "ET\n";
  }
  return content;
}


// `text` (UTF-8) as the hexadecimal digits of its UTF-16BE units.
std::string utf16be_hex(std::string_view text) {
  // A character outside the BMP becomes two units and so eight digits: "中" gives "4E2D", "𠀀" gives
  // "D840DC00".
  std::u16string units;
  for (std::size_t offset = 0; offset < text.size();) text::append_utf16(units, text::next_code_point(text, offset));
  std::string hex;
  for (const char16_t unit : units) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(unit) & 0xFFFFu);
    hex += digits;
  }
  return hex;
}

// A Type 3 font whose every glyph is one filled square but its space, which
// has no ink and a quarter of the square's width, as a text font's space;
// its map to Unicode gives code n the nth text, and its box, which the
// engine takes for every glyph's cell, is `cell`.
std::vector<std::string> square_glyph_font(const std::vector<std::string>& texts, std::size_t first_object,
                                           FontCell cell) {
  // The returned objects are numbered first_object to first_object+3: the font dictionary, its
  // ToUnicode map, then the square and space glyph procedures named here.
  const std::string square = std::to_string(first_object + 2) + " 0 R";
  const std::string space = std::to_string(first_object + 3) + " 0 R";
  std::string names;
  std::string procedures;
  std::string widths;
  std::string entries;
  std::size_t mapped = 0;
  // Codes start at 1, which matches "/Differences [1" and "/FirstChar 1"; the map's codespace
  // holds one-byte codes.
  for (std::size_t code = 1; code <= texts.size(); ++code) {
    const bool is_space = texts[code - 1] == " ";
    names += " /g" + std::to_string(code);
    procedures += " /g" + std::to_string(code) + " " + (is_space ? space : square);
    widths += is_space ? " 250" : " 1000";
    // An empty text still gets a glyph and a width but no map entry, so its code maps to no
    // Unicode; `mapped` counts entries only, because beginbfchar needs that count.
    if (texts[code - 1].empty()) continue;
    char code_hex[3];
    std::snprintf(code_hex, sizeof code_hex, "%02zX", code);
    entries += "<" + std::string(code_hex) + "> <" + utf16be_hex(texts[code - 1]) + ">\n";
    ++mapped;
  }
  std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Squares def "
                    "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                    std::to_string(mapped) + " beginbfchar\n" + entries;
  map += "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  // The box runs from -descent to ascent in glyph units, which the FontMatrix scales by 1/1000: a
  // descent of 200 and an ascent of 800 give "[0 -200 1000 800]".
  const std::string bounds = "[0 " + std::to_string(-cell.descent) + " 1000 " + std::to_string(cell.ascent) + "]";
  return {"<< /Type /Font /Subtype /Type3 /FontBBox " + bounds + " /FontMatrix [0.001 0 0 0.001 0 0] "
          "/CharProcs << " + procedures + " >> /Encoding << /Type /Encoding /Differences [1" + names +
              "] >> /FirstChar 1 /LastChar " + std::to_string(texts.size()) + " /Widths [" + widths +
              "] /ToUnicode " + std::to_string(first_object + 1) + " 0 R /Resources << >> >>",
          stream("", map), stream("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"), stream("", "250 0 d0")};
}

}  // namespace

std::string stream(const std::string& dictionary, const std::string& data) {
  // /Length is the data's byte count; the newline before endstream is not part of it.
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The file around its objects, numbered from 1; object 1 is the catalogue.
std::string pdf_file(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Each offset is taken before the object is written, because the table needs the byte position
    // of its "n 0 obj" line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // Entry 0 heads the free list. Every entry is exactly 20 bytes, so `entry` holds 21 to leave
  // room for the terminator.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string make_pdf(const std::vector<PdfPage>& pages) {
  // Objects 1 to 4 are shared; each page adds its page object and its content.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                                   stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                                          "/BitsPerComponent 8",
                                          "\x80")};
  std::string kids;
  for (const PdfPage& page : pages) {
    // Object i+1 sits at index i, so the page is the next object and its content stream follows it
    // as page_number+1.
    const std::size_t page_number = objects.size() + 1;
    kids += std::to_string(page_number) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                      "/XObject << /Im1 4 0 R >> >> /Contents " +
                      std::to_string(page_number + 1) + " 0 R >>");
    objects.push_back(stream("", content_of(page)));
  }
  // Index 1 is object 2, which every page names as its Parent; it is filled only once all the kids
  // are known.
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  return pdf_file(objects);
}

std::string make_pdf_page(const std::vector<std::vector<std::string>>& fonts, std::string_view content, FontCell cell,
                          std::string_view page_entries) {
  // Objects 1 to 4 are the catalogue, the page tree, the page and its
  // content; each font adds four.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "", stream("", std::string(content))};
  std::string font_resources;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    // A font's dictionary is the first of its four objects, so it takes the next number: the first
    // font is objects 5 to 8, and the second font's dictionary is 9.
    font_resources += " /F" + std::to_string(i + 1) + " " + std::to_string(objects.size() + 1) + " 0 R";
    for (std::string& object : square_glyph_font(fonts[i], objects.size() + 1, cell)) objects.push_back(std::move(object));
  }
  // `page_entries` is spliced into the page dictionary as raw text, so the caller supplies
  // complete keys and values.
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font <<" + font_resources +
               " >> >> /Contents 4 0 R " + std::string(page_entries) + " >>";
  return pdf_file(objects);
}

}  // namespace penwick::testing
