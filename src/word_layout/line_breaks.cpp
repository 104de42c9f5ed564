// Line breaking over extended grapheme clusters (ICU's character break
// iterator on the UTF-8 text, so cluster ends are byte offsets).
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "text/utf8.hpp"
#include "word_layout/layout.hpp"

namespace penwick::word_layout {
namespace {

constexpr double narrow_width = 0.55;  // per font size: ASCII clusters
constexpr double wide_width = 1.0;     // any cluster with a non-ASCII character
constexpr double tab_width = 2.0;

struct BreakIteratorCloser {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// One iterator per thread: opening one loads its rules, which costs far more
// than a paragraph.
UBreakIterator* cluster_iterator() {
  thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* opened = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(U_SUCCESS(status) ? opened : nullptr);
  }();
  return iterator.get();
}

// Calls `cluster(begin, end)` for each grapheme cluster of `text`, in order.
template <typename Visit>
void for_each_cluster(std::string_view text, Visit cluster) {
  UErrorCode status = U_ZERO_ERROR;
  UText storage = UTEXT_INITIALIZER;
  UText* utext = utext_openUTF8(&storage, text.data(), static_cast<int64_t>(text.size()), &status);
  UBreakIterator* iterator = cluster_iterator();
  if (iterator == nullptr || U_FAILURE(status)) {
    // Without the break rules every character is its own cluster.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t next = at + text::utf8_sequence_length(static_cast<unsigned char>(text[at]));
      cluster(at, std::min(next, text.size()));
      at = next;
    }
    utext_close(utext);
    return;
  }
  ubrk_setUText(iterator, utext, &status);
  for (int32_t begin = ubrk_first(iterator), end = ubrk_next(iterator); end != UBRK_DONE;
       begin = end, end = ubrk_next(iterator)) {
    cluster(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
  }
  utext_close(utext);
}

double width_factor(std::string_view cluster) {
  if (cluster.size() == 1) return cluster[0] == '\t' ? tab_width : narrow_width;
  for (char byte : cluster) {
    if (static_cast<unsigned char>(byte) >= 0x80) return wide_width;
  }
  return narrow_width;
}

}  // namespace

std::vector<std::size_t> break_lines(double level_size, std::string_view visible, std::span<const StyledSpan> spans,
                                     double width, double indent) {
  std::vector<std::size_t> ends;
  std::size_t position = 0;
  double line_width = indent;
  std::size_t span = 0;
  for_each_cluster(visible, [&](std::size_t begin, std::size_t end) {
    while (span < spans.size() && spans[span].start + spans[span].length <= position) ++span;
    const bool sized = span < spans.size() && spans[span].size > 0 && spans[span].start <= position;
    const std::string_view cluster = visible.substr(begin, end - begin);
    const double advance = (sized ? spans[span].size : level_size) * width_factor(cluster);
    if (line_width + advance > width && position != 0) {
      ends.push_back(position);
      line_width = 0;
    }
    line_width += advance;
    position += text::utf16_units(cluster);
  });
  ends.push_back(position);
  return ends;
}

}  // namespace penwick::word_layout
