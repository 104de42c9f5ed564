// Importing as the writer does it: `penwick-call import_files` with the file
// chosen in the dialog, a process timed from spawn to exit, beside the tool
// a writer would use instead on the same file, run after run in turn:
// - PDF files of 300 pages, one of Chinese text and one of English, beside
//   `pdftotext`;
// - Word documents (made by pandoc) of 1,000,000 characters of Chinese and
//   of 3 MB of English, a third of the paragraphs bold, beside `pandoc -f
//   docx -t markdown`.
// Each import goes into a library of its own, so every run creates the same
// manuscript.
//
// import_bench [pages [runs]]   (default 300 pages, 5 runs)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "processes.hpp"
#include "support/novel_text.hpp"
#include "support/pdf_maker.hpp"

namespace fs = std::filesystem;
using penwick::bench::timed_run;

namespace {

// English sentences of words drawn unevenly from a small vocabulary.
std::string english_line(std::mt19937& random) {
  static const std::string words[] = {
      "the",   "road",   "ran",    "on",     "past",  "mill",   "and",   "nobody", "said",    "a",
      "word",  "about",  "it",     "she",    "folded", "letter", "into",  "her",    "pocket",  "night",
      "grew",  "deep",   "dogs",   "barked", "beyond", "walls",  "of",    "town",   "wind",    "came",
      "down",  "from",   "valley", "cold",   "after", "snow",   "he",    "looked", "toward",  "hills",
      "thinking", "tomorrow", "lamp", "threw", "shadow", "across", "floor", "silence", "stayed", "long"};
  std::string line;
  for (int sentence = 0; sentence < 3; ++sentence) {
    const int length = 6 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      std::string word = words[std::min<std::size_t>(random() % std::size(words), random() % std::size(words))];
      if (i == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      line += word + (i + 1 == length ? ". " : " ");
    }
  }
  line.pop_back();
  return line;
}

std::string english_pdf(int pages) {
  std::mt19937 random(41);
  std::vector<penwick::testing::PdfPage> book(static_cast<std::size_t>(pages));
  for (penwick::testing::PdfPage& page : book) {
    for (int line = 0; line < 45; ++line) page.lines.push_back(english_line(random).substr(0, 90));
  }
  return penwick::testing::make_pdf(book);
}

// Pages of Chinese lines set, as a word processor exports them, in one
// font shared by every page: a CID font (not embedded) whose codes are the
// characters' code points, with the map to Unicode that text extraction
// reads.
std::string chinese_pdf(int pages) {
  penwick::testing::NovelText novel(43);
  // Objects: 1 catalogue, 2 page tree, 3 font, 4 its CID font, 5 its
  // descriptor, 6 its map to Unicode, then each page and its content.
  std::vector<std::string> objects(6);
  std::string kids;
  for (int page = 0; page < pages; ++page) {
    std::string content;
    std::string line;
    int y = 760;
    int characters = 0;
    while (y > 40) {
      const std::string paragraph = novel.paragraph(60);
      for (std::size_t at = 0; at + 1 < paragraph.size() && y > 40;) {
        std::size_t offset = at;
        char32_t c = static_cast<unsigned char>(paragraph[at]);
        if (c >= 0xE0) c = (c & 0x0F) << 12 | (paragraph[at + 1] & 0x3F) << 6 | (paragraph[at + 2] & 0x3F);
        at = offset + (static_cast<unsigned char>(paragraph[offset]) >= 0xE0 ? 3 : 1);
        char code[5];
        std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
        line += code;
        if (++characters % 40 == 0) {
          content += "BT /F1 12 Tf 40 " + std::to_string(y) + " Td <" + line + "> Tj ET\n";
          line.clear();
          y -= 16;
        }
      }
    }
    kids += std::to_string(objects.size() + 1) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + std::to_string(objects.size() + 2) + " 0 R >>");
    objects.push_back(penwick::testing::stream("", content));
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  objects[2] = "<< /Type /Font /Subtype /Type0 /BaseFont /Song /Encoding /Identity-H /DescendantFonts [4 0 R] "
               "/ToUnicode 6 0 R >>";
  objects[3] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Song /CIDSystemInfo << /Registry (Adobe) "
               "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 5 0 R /DW 1000 /CIDToGIDMap /Identity >>";
  objects[4] = "<< /Type /FontDescriptor /FontName /Song /Flags 4 /FontBBox [0 -200 1000 800] /ItalicAngle 0 "
               "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>";
  // Each code is its own code point, in ranges of one high byte.
  std::string ranges;
  for (unsigned high = 0; high < 0x100; ++high) {
    char range[32];
    std::snprintf(range, sizeof range, "<%02X00> <%02XFF> <%02X00>\n", high, high, high);
    ranges += range;
  }
  std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Codes def "
                    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
  for (unsigned block = 0; block < 0x100; block += 100) {
    const unsigned count = std::min(100u, 0x100 - block);
    map += std::to_string(count) + " beginbfrange\n" + ranges.substr(block * 21, count * 21) + "endbfrange\n";
  }
  objects[5] = penwick::testing::stream("", map + "endcmap CMapName currentdict /CMap defineresource pop end end");
  return penwick::testing::pdf_file(objects);
}

// A Word document made by pandoc from the paragraphs, every third one bold.
fs::path word_document(const fs::path& folder, const char* name, const std::vector<std::string>& paragraphs) {
  std::string markdown;
  for (std::size_t number = 0; number < paragraphs.size(); ++number) {
    markdown += number % 3 == 0 ? "**" + paragraphs[number] + "**\n\n" : paragraphs[number] + "\n\n";
  }
  const fs::path source = folder / (std::string(name) + ".md");
  const fs::path document = folder / (std::string(name) + ".docx");
  std::ofstream(source, std::ios::binary) << markdown;
  penwick::bench::check_exit(penwick::bench::run_program({"pandoc", "-f", "markdown", "-t", "docx", "-o",
                                                          document.string(), source.string()},
                                                         (folder / "pandoc.out").string(), nullptr),
                             "pandoc");
  return document;
}

std::vector<std::string> chinese_paragraphs(std::size_t characters) {
  penwick::testing::NovelText novel(44);
  std::vector<std::string> paragraphs;
  for (std::size_t count = 0; count < characters;) {
    std::string paragraph = novel.paragraph(40 + count % 160);
    paragraph.pop_back();  // its line end
    count += penwick::testing::NovelText::character_count(paragraph);
    paragraphs.push_back(std::move(paragraph));
  }
  return paragraphs;
}

std::vector<std::string> english_paragraphs(std::size_t bytes) {
  std::mt19937 random(45);
  std::vector<std::string> paragraphs;
  for (std::size_t count = 0; count < bytes; count += paragraphs.back().size()) paragraphs.push_back(english_line(random));
  return paragraphs;
}

struct Import {
  std::string name;
  fs::path file;
  const char* format;
  std::vector<std::string> peer;
};

void bench_import(const fs::path& base, const Import& import, int runs) {
  const fs::path call = penwick::bench::penwick_call_path();
  const std::string output = (base / "output").string();
  std::vector<double> ours, peer;
  for (int run = 0; run < runs; ++run) {
    const fs::path library = base / ("library-" + std::to_string(run));
    ours.push_back(timed_run({call.string(), "--app-folder", (library / "app").string(), "--documents",
                              (library / "docs").string(), "--choose", import.file.string(), "import_files",
                              std::string(R"({"dir":{"root":"managed","rel":""},"format":")") + import.format +
                                  R"(","en":false})"},
                             output));
    fs::remove_all(library);
    peer.push_back(timed_run(import.peer, output));
  }
  penwick::bench::print_load_average();
  std::printf("%-36s penwick-call import_files %7.1f ms   %-28s %7.1f ms   ratio %.2f  (medians of %d)\n",
              import.name.c_str(), penwick::bench::median(ours) * 1e3, import.peer[0].c_str(), penwick::bench::median(peer) * 1e3, penwick::bench::median(ours) / penwick::bench::median(peer),
              runs);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int pages = argc > 1 ? std::atoi(argv[1]) : 300;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  for (const char* tool : {"pdftotext -v", "pandoc --version"}) {
    if (std::system((std::string(tool) + " >/dev/null 2>&1").c_str()) != 0) {
      std::printf("%s is missing: nothing to compare with\n", tool);
      return 0;
    }
  }
  const fs::path base = fs::temp_directory_path() / "penwick_import_bench";
  fs::remove_all(base);
  fs::create_directories(base);
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(base / name, std::ios::binary) << bytes;
    return base / name;
  };
  const fs::path chinese = write("中文.pdf", chinese_pdf(pages));
  const fs::path english = write("english.pdf", english_pdf(pages));
  const fs::path chinese_word = word_document(base, "中文", chinese_paragraphs(1'000'000));
  const fs::path english_word = word_document(base, "english", english_paragraphs(3'000'000));
  const std::string text_out = (base / "peer.txt").string();
  const std::string markdown_out = (base / "peer.md").string();
  const std::string pages_name = std::to_string(pages) + " pages";
  const Import imports[] = {
      {"Chinese PDF, " + pages_name, chinese, "pdf", {"pdftotext", "-enc", "UTF-8", chinese.string(), text_out}},
      {"English PDF, " + pages_name, english, "pdf", {"pdftotext", "-enc", "UTF-8", english.string(), text_out}},
      {"Chinese Word, 1,000,000 characters", chinese_word, "doc",
       {"pandoc", "-f", "docx", "-t", "markdown", "-o", markdown_out, chinese_word.string()}},
      {"English Word, 3 MB", english_word, "doc",
       {"pandoc", "-f", "docx", "-t", "markdown", "-o", markdown_out, english_word.string()}},
  };
  for (const Import& import : imports) bench_import(base, import, runs);
  fs::remove_all(base);
  return 0;
}
