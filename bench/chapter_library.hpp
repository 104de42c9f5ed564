// A generated library of Chinese chapter files, the same on every run: each
// file a Markdown chapter heading and lines chosen by a fixed pseudo-random
// walk, so that names and words are spread unevenly like real ones.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "search/index.hpp"

namespace penwick::bench {

inline constexpr std::size_t characters_per_chapter = 3000;

inline std::string chapter_text(int number, unsigned& seed) {
  static const std::string lines[] = {
      "他抬头望着远处的山，心里想着明天的路。", "风从山谷里吹来，带着雪后的寒意。",
      "李明远推开门，院子里空无一人。",         "她把信折好，放进了贴身的口袋里。",
      "夜色渐深，城外传来几声犬吠。",           "山路难行，马车走得很慢。",
      "众人沉默良久，没有人再说一句话。",       "灯下的影子摇摇晃晃，像是有人在走动。",
  };
  std::string text = "# 第" + std::to_string(number) + "章\n\n";
  for (std::size_t count = 0; count < characters_per_chapter;) {
    seed = seed * 1103515245u + 12345u;
    const std::string& line = lines[(seed >> 16) % std::size(lines)];
    text += line + "\n";
    count += line.size() / 3;
  }
  return text;
}

// Writes `files` chapters, a hundred to a volume folder, and answers them as
// scope documents of the library root; `bytes` grows by the text written.
inline std::vector<search::ScopeDocument> make_chapter_library(const std::filesystem::path& library, int files,
                                                               std::size_t& bytes) {
  std::vector<search::ScopeDocument> documents;
  unsigned seed = 7;
  for (int i = 0; i < files; ++i) {
    const std::string rel = "卷" + std::to_string(i / 100 + 1) + "/第" + std::to_string(i + 1) + "章.md";
    const std::filesystem::path path = library / rel;
    std::filesystem::create_directories(path.parent_path());
    const std::string text = chapter_text(i + 1, seed);
    std::ofstream(path, std::ios::binary) << text;
    bytes += text.size();
    documents.push_back({{"managed", rel}, path});
  }
  return documents;
}

}  // namespace penwick::bench
