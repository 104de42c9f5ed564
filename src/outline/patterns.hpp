// The three compiled patterns of the outline: volume and chapter lines,
// Markdown headings of levels 1 and 2, and the words the book outline counts.
// Each is compiled on its first use and kept, read-only, for the life of the
// process; any number of threads may match with them at once.
//
// Matching runs in Unicode mode: "." is any character but "\n", counted
// repetitions count characters, "^" and "$" only match at the ends of the
// subject. Subjects must be valid UTF-8: they are not checked again.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

struct pcre2_real_code_8;

namespace penwick::outline {

// One match: the bytes of the whole match (group 0) and of groups 1 and 2
// in the subject. A group that took no part is an empty view.
struct Match {
  std::array<std::string_view, 3> groups;
};

class Pattern {
 public:
  // Compiles `source`, which must be a valid pattern.
  explicit Pattern(std::string_view source);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // The leftmost match that starts at byte `start` or later.
  [[nodiscard]] std::optional<Match> find(std::string_view subject, std::size_t start = 0) const;
  // The number of non-overlapping leftmost-first matches in `subject`.
  [[nodiscard]] std::size_t count(std::string_view subject) const;

 private:
  pcre2_real_code_8* code_;
  bool jit_ = false;
};

// A volume ("第三卷", group 1 is 卷, 部 or 篇) or chapter line (章, 节 or 回).
[[nodiscard]] const Pattern& chapter_line_pattern();
// Whether group 1 of a chapter line names a volume rather than a chapter.
[[nodiscard]] bool is_volume_word(std::string_view word);
// "# Title" or "## Title"; group 1 holds the "#"s, group 2 the rest.
[[nodiscard]] const Pattern& heading_pattern();
// One Han character, or a run of Latin letters and numbers.
[[nodiscard]] const Pattern& word_pattern();

}  // namespace penwick::outline
