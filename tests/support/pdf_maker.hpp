// Small PDF files made in the test run (and by the import benchmark): pages of
// Helvetica text lines, or a page that only paints an image, as a scan would;
// and a page drawn as the test writes it, with fonts of any characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace penwick::testing {

struct PdfPage {
  std::vector<std::string> lines;  // Latin-1 text, one line each, top down
  bool image = false;              // also paints a small grey image
};

[[nodiscard]] std::string make_pdf(const std::vector<PdfPage>& pages);

// The parts of any such file: a stream object of `data` with the entries of
// `dictionary` beside its length, and the file around its objects, numbered
// from 1, object 1 the catalogue.
[[nodiscard]] std::string stream(const std::string& dictionary, const std::string& data);
[[nodiscard]] std::string pdf_file(const std::vector<std::string>& objects);

// The cell that fonts record for each of their glyphs, from below the
// baseline to above it, in thousandths of the type size: one unit square
// by default; Chinese fonts record taller cells, up to 1.45 units.
struct FontCell {
  int descent = 0;
  int ascent = 1000;
};

// One page of 612 by 792 units drawn by `content`, with the fonts /F1, /F2,
// ... of `fonts`: in font /Fi, the byte code n shows the nth text of
// fonts[i - 1] (UTF-8, emoji and all), counting from 1; an empty text
// leaves the code out of the font's map to Unicode. Each glyph is a
// filled square, its box and advance one unit of text space (1,000 glyph
// units), so positions are exact and nothing depends on installed fonts;
// the text " " is a space as fonts draw it, without ink and a quarter of
// that wide. The fonts record `cell` for each glyph. `page_entries` go into
// the page's dictionary (a /Rotate, a /CropBox).
[[nodiscard]] std::string make_pdf_page(const std::vector<std::vector<std::string>>& fonts, std::string_view content,
                                        FontCell cell = {}, std::string_view page_entries = "");

}  // namespace penwick::testing
