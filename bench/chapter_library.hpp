// Libraries of generated novel text, the same on every run.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "search/index.hpp"
#include "support/novel_text.hpp"

namespace penwick::bench {

using testing::NovelText;

// The manuscript among the chapters of a generated library.
inline constexpr std::string_view manuscript_rel = "卷1/长篇.md";

// Writes `chapters` chapter files of about `characters_per_chapter`
// characters, a hundred to a volume folder, and, when `manuscript_characters`
// is not 0, one manuscript of that many characters in the first volume;
// answers them as scope documents of the library root in tree order. `bytes`
// grows by the text written.
inline std::vector<search::ScopeDocument> make_novel_library(const std::filesystem::path& library, int chapters,
                                                             std::size_t characters_per_chapter,
                                                             std::size_t manuscript_characters, std::size_t& bytes) {
  std::vector<search::ScopeDocument> documents;
  NovelText novel(7);
  const auto write = [&](const std::string& rel, const std::string& text) {
    const std::filesystem::path path = library / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    bytes += text.size();
    documents.push_back({{"managed", rel}, path.string()});
  };
  for (int i = 0; i < chapters; ++i) {
    write("卷" + std::to_string(i / 100 + 1) + "/第" + std::to_string(i + 1) + "章.md",
          novel.chapter(i + 1, characters_per_chapter));
  }
  if (manuscript_characters > 0) {
    std::string text;
    for (int number = 1; text.size() / 3 < manuscript_characters; ++number) text += novel.chapter(number, 4000);
    write(std::string(manuscript_rel), text);
  }
  return documents;
}

// What the search benchmarks look for in such a library: a rare word (some
// hundreds of occurrences), a phrase taken from the manuscript, a Latin word
// and the most common character.
struct LibraryQueries {
  std::string rare_word;
  std::string phrase;
  std::string latin_word = "Morgan";
  std::string common_character = "的";

  [[nodiscard]] std::vector<std::pair<const char*, std::string>> all() const {
    return {{"rare word", rare_word}, {"phrase", phrase}, {"Latin word", latin_word},
            {"common character", common_character}};
  }
};

inline LibraryQueries library_queries(const std::filesystem::path& library) {
  LibraryQueries queries;
  const NovelText novel(0);
  for (std::size_t rank = 2000; queries.rare_word.empty(); ++rank) {
    if (NovelText::character_count(novel.word(rank)) >= 3) queries.rare_word = novel.word(rank);
  }
  std::ifstream in(library / manuscript_rel, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Twelve characters after a full stop, within one line.
  for (std::size_t at = text.find("。", text.size() * 3 / 5); queries.phrase.empty(); at = text.find("。", at + 3)) {
    const std::string phrase = text.substr(at + 3, 36);
    if (phrase.find('\n') == std::string::npos && NovelText::character_count(phrase) == 12) queries.phrase = phrase;
  }
  return queries;
}

}  // namespace penwick::bench
