// A long Word file for the window tests, written by the program's own export.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {

// A Word file of `chapters` chapters of 200 paragraphs (300 chapters are
// about 7 MB once read) at `path`, exported from a library of its own.
inline void write_large_word_file(const fs::path& path, int chapters) {
  const penwick::testing::TempFolder scratch;
  const std::string call = command_program().string() + " --app-folder '" + (scratch.path() / "app").string() +
                           "' --documents '" + (scratch.path() / "documents").string() + "' ";
  ASSERT_EQ(run_command(call + "mutate '{\"op\":{\"kind\":\"welcome\",\"en\":false}}' >/dev/null && echo made"), "made");
  std::string book;
  for (int chapter = 1; chapter <= chapters; ++chapter) {
    book += "# 第" + std::to_string(chapter) + "章 山雨\n\n";
    for (int paragraph = 1; paragraph <= 200; ++paragraph) {
      book += "山路上的雾一点一点散开，他们走了很久，终于看见了村口的那棵老树。" + std::to_string(paragraph) + "\n\n";
    }
  }
  penwick::testing::write_bytes(scratch.path() / "documents" / "Penwick" / "文稿箱" / "长篇.md", book);
  ASSERT_EQ(run_command(call + "--choose '" + path.string() +
                        "' export_text '{\"at\":{\"root\":\"managed\",\"rel\":\"长篇.md\"},\"format\":\"doc\",\"en\":false}'"),
            "true");
}

}  // namespace penwick::e2e
