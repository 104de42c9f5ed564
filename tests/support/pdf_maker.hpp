// Small PDF files made in the test run (and by the import benchmark): pages of
// Helvetica text lines, or a page that only paints an image, as a scan would.
#pragma once

#include <string>
#include <vector>

namespace penwick::testing {

struct PdfPage {
  std::vector<std::string> lines;  // Latin-1 text, one line each, top down
  bool image = false;              // also paints a small grey image
};

[[nodiscard]] std::string make_pdf(const std::vector<PdfPage>& pages);

}  // namespace penwick::testing
