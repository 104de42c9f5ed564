// A short, repeatable fuzz pass over PDF text extraction: fixed seeds mutate
// a sound PDF, and every mutant must be answered with text or one of the
// extraction's codes, never a crash (the sanitizer build runs this too).
#include "search/pdf_text.hpp"
#include "support/mutation.hpp"
#include "support/pdf_maker.hpp"
#include "support/test_support.hpp"

namespace penwick::search {
namespace {

TEST(PdfFuzz, MutatedFilesAnswerTextOrACode) {
  const std::string pdf = testing::make_pdf({{{"Chapter one", "It (was) late."}}, {{}, true}, {{"Two"}}});
  testing::TempFolder folder;
  const auto path = folder / "mutant.pdf";
  for (const std::uint32_t seed : {11u, 12u, 13u}) {
    testing::Mutator mutator(seed);
    for (int i = 0; i < 150; ++i) {
      testing::write_bytes(path, mutator.mutate(pdf));
      const auto text = extract_pdf_text(path);
      if (!text) {
        EXPECT_THAT(text.error(), ::testing::AnyOf("PDF_READ", "PDF_NO_TEXT", "PDF_LOCKED")) << seed << " " << i;
      }
    }
  }
}

}  // namespace
}  // namespace penwick::search
