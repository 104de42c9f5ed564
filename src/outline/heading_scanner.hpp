// The heading scan, one line at a time, so that the book outline's summary
// can take its headings in the same pass as its title and length.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "model/outline.hpp"
#include "outline/lines.hpp"

namespace penwick::outline {

class HeadingScanner {
 public:
  // Lines must come in order, every line of the text once.
  void scan(const Line& line);
  [[nodiscard]] std::vector<model::Heading> take() { return std::move(headings_); }

 private:
  // A fenced code block: the fence character and the length of its opening run.
  struct Block {
    char mark = 0;
    std::size_t run = 0;
  };

  std::optional<Block> block_;
  std::vector<model::Heading> headings_;
};

}  // namespace penwick::outline
