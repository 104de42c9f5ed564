// A short, repeatable fuzz pass over the ZIP and Word readers: fixed seeds
// mutate sound containers and sound XML, and every mutant must be answered
// with text or an error, never a crash (the sanitizer build runs this too).
#include "publish/docx_reader.hpp"
#include "publish/zip_reader.hpp"
#include "support/mutation.hpp"
#include "support/test_support.hpp"
#include "support/zip_builder.hpp"
#include "text/utf8.hpp"

namespace penwick::publish {
namespace {

constexpr int mutants_per_seed = 2000;
constexpr std::uint32_t seeds[] = {1, 2, 3, 4, 5};

const std::string body =
    R"(<w:p><w:pPr><w:pStyle w:val="Title1"/><w:pBdr><w:bottom/></w:pBdr><w:tabs><w:tab/></w:tabs></w:pPr>)"
    R"(<w:r><w:rPr><w:b/><w:i w:val="0"/></w:rPr><w:t xml:space="preserve">第一章 &amp; more</w:t><w:tab/><w:br/></w:r></w:p>)"
    R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>)"
    R"(<w:p><w:del><w:r><w:t>gone</w:t></w:r></w:del><w:r><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p>)"
    R"(</w:txbxContent></w:r></w:p>)";
const std::string styles =
    R"(<w:style w:styleId="Title1"><w:name w:val="heading 1"/><w:outlineLvl w:val="2"/></w:style>)";

// Text when the reader succeeded: it must be UTF-8.
void expect_sound(const std::expected<std::string, std::string>& markdown) {
  if (markdown) {
    EXPECT_FALSE(text::validate_utf8(*markdown));
  }
}

TEST(ReaderFuzz, MutatedContainersNeverCrash) {
  const std::string containers[] = {testing::word_container(body, styles),
                                    testing::word_container(body, styles, false)};
  for (const std::uint32_t seed : seeds) {
    testing::Mutator mutator(seed);
    for (const std::string& container : containers) {
      for (int i = 0; i < mutants_per_seed; ++i) {
        const std::string mutant = mutator.mutate(container);
        (void)read_zip_entry(mutant, "word/styles.xml");
        expect_sound(docx_to_markdown(mutant));
      }
    }
  }
}

TEST(ReaderFuzz, MutatedXmlNeverCrashes) {
  const std::string document = testing::word_container(body, styles, false);
  const std::string xml = *read_zip_entry(document, "word/document.xml").value();
  for (const std::uint32_t seed : seeds) {
    testing::Mutator mutator(seed);
    for (int i = 0; i < mutants_per_seed; ++i) {
      const auto mutant = testing::build_zip({{"word/document.xml", mutator.mutate(xml), false},
                                              {"word/styles.xml", mutator.mutate(styles), false}});
      expect_sound(docx_to_markdown(mutant.bytes));
    }
  }
}

}  // namespace
}  // namespace penwick::publish
