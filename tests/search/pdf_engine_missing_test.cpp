// Runs from a folder without the engine's library: the engine state is per
// process, so this needs a test program of its own.
#include <filesystem>

#include "search/pdf_text.hpp"
#include "support/pdf_maker.hpp"
#include "support/test_support.hpp"

namespace penwick::search {

namespace fs = std::filesystem;
namespace {

TEST(PdfEngineMissing, EveryImportAnswersPdfEngineUntilRestart) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.pdf", testing::make_pdf({{{"Text"}}}));
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "libpdfium.so";
  fs::remove(beside);  // left by an interrupted run
  EXPECT_THAT(extract_pdf_text(folder / "a.pdf"), testing::FailsWith("PDF_ENGINE"));

  // Put in place later, the library is not tried again.
  fs::copy_file(PENWICK_PDFIUM_LIBRARY, beside);
  EXPECT_THAT(extract_pdf_text(folder / "a.pdf"), testing::FailsWith("PDF_ENGINE"));
  fs::remove(beside);
}

}  // namespace
}  // namespace penwick::search
