// Import's two slow readers on generated inputs: the text of a 300-page PDF
// beside `pdftotext` of the same file in the same run, and the Markdown of a
// Word document of 1,000,000 characters beside the bare extraction of its
// document part (the floor any conversion pays).
//
// import_bench [pages]   (default 300)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "publish/docx_reader.hpp"
#include "publish/zip_reader.hpp"
#include "search/pdf_text.hpp"
#include "support/pdf_maker.hpp"
#include "support/zip_builder.hpp"

namespace fs = std::filesystem;

namespace {

std::string make_book_pdf(int pages) {
  std::vector<penwick::testing::PdfPage> book(static_cast<std::size_t>(pages));
  int line_number = 0;
  for (penwick::testing::PdfPage& page : book) {
    for (int line = 0; line < 45; ++line) {
      page.lines.push_back("Line " + std::to_string(++line_number) +
                           ": the road ran on past the mill, and nobody said a word about it.");
    }
  }
  return penwick::testing::make_pdf(book);
}

// Paragraphs of the manuscript with every third run bold, as a Word export has.
std::string make_word_document(const std::string& manuscript) {
  std::string body;
  std::size_t start = 0;
  for (int number = 0; start < manuscript.size(); ++number) {
    const std::size_t end = manuscript.find('\n', start);
    const std::string line = manuscript.substr(start, end - start);
    start = end == std::string::npos ? manuscript.size() : end + 1;
    const std::string properties = number % 3 == 0 ? "<w:rPr><w:b/></w:rPr>" : "";
    body += "<w:p><w:r>" + properties + "<w:t xml:space=\"preserve\">" + line + "</w:t></w:r></w:p>";
  }
  return penwick::testing::word_container(body);
}

void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

void bench_pdf(const fs::path& folder, int pages) {
  const fs::path pdf = folder / "book.pdf";
  std::ofstream(pdf, std::ios::binary) << make_book_pdf(pages);
  std::size_t characters = 0;
  const double ours = penwick::bench::best_seconds(3, [&] {
    auto text = penwick::search::extract_pdf_text(pdf);
    if (!text) fail("extract_pdf_text: " + text.error());
    characters = text->size();
  });
  std::printf("PDF of %d pages (%zu characters): extract_pdf_text %.1f ms", pages, characters, ours * 1e3);
  const std::string command = "pdftotext -enc UTF-8 '" + pdf.string() + "' '" + (folder / "book.txt").string() + "'";
  if (std::system("pdftotext -v >/dev/null 2>&1") != 0) {
    std::printf("   (pdftotext is missing: no comparison)\n");
    return;
  }
  const double peer = penwick::bench::best_seconds(3, [&] {
    if (std::system(command.c_str()) != 0) fail("pdftotext failed");
  });
  std::printf("   pdftotext %.1f ms   ratio %.2f\n", peer * 1e3, ours / peer);
}

void bench_word(const fs::path& folder) {
  const std::string manuscript = penwick::bench::chinese_manuscript(1'000'000);
  const fs::path docx = folder / "book.docx";
  std::ofstream(docx, std::ios::binary) << make_word_document(manuscript);
  std::size_t bytes = 0;
  const double ours = penwick::bench::best_seconds(3, [&] {
    auto markdown = penwick::publish::read_docx(docx);
    if (!markdown) fail("read_docx: " + markdown.error());
    bytes = markdown->size();
  });
  std::ifstream in(docx, std::ios::binary);
  const std::string container((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const double floor = penwick::bench::best_seconds(3, [&] {
    if (!penwick::publish::read_zip_entry(container, "word/document.xml")) fail("read_zip_entry failed");
  });
  std::printf("Word document of 1,000,000 characters (%.1f MB of Markdown): read_docx %.1f ms   "
              "extracting its document part %.1f ms   ratio %.2f\n",
              static_cast<double>(bytes) / 1e6, ours * 1e3, floor * 1e3, ours / floor);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::atoi(argv[1]) : 300;
  const fs::path folder = fs::temp_directory_path() / "penwick_import_bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  bench_pdf(folder, pages);
  bench_word(folder);
  fs::remove_all(folder);
  return 0;
}
