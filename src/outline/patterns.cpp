#include "outline/patterns.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cassert>
#include <cstdint>

namespace penwick::outline {
namespace {

// The page's statistics worker holds the same volume and chapter words
// (web/src/analysis/chapter_patterns.ts); the heading cases that both sides'
// tests read keep the two equal.
constexpr std::string_view chapter_line_source =
    "^[ \t\u3000]{0,3}第[〇零两一二三四五六七八九十百千万0-9０-９]+([卷部篇章节回])"
    "(?:[ \t\u3000·：:—-].{0,82})?[ \t\u3000]*$";
// Scripts are named with "sc=": in this engine a bare \p{Han} means the script
// extensions, which take in "。", "、" and "「".
constexpr std::string_view word_source = "\\p{sc=Han}|[\\p{sc=Latin}\\p{N}]+";
constexpr std::string_view heading_source = "^ {0,3}(#{1,2})(?:[ \t]+(.*)|$)";

constexpr std::uint32_t pair_count = 3;

// Each thread keeps one block of match results for every pattern, so
// matching allocates nothing and threads never share scratch space.
pcre2_match_data* scratch() {
  struct Scratch {
    pcre2_match_data* data = pcre2_match_data_create(pair_count, nullptr);
    ~Scratch() { pcre2_match_data_free(data); }
  };
  thread_local Scratch scratch;
  return scratch.data;
}

// The number of pairs set by a match at or after `start`, or 0 and less for
// no match. The subject is known to be valid UTF-8.
int run(const pcre2_code* code, bool jit, std::string_view subject, std::size_t start) {
  // A null subject is refused even when empty.
  const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data() != nullptr ? subject.data() : "");
  if (jit) return pcre2_jit_match(code, bytes, subject.size(), start, 0, scratch(), nullptr);
  return pcre2_match(code, bytes, subject.size(), start, PCRE2_NO_UTF_CHECK, scratch(), nullptr);
}

}  // namespace

Pattern::Pattern(std::string_view source) {
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                        PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY, &error, &error_offset, context);
  pcre2_compile_context_free(context);
  assert(code_ != nullptr);
  // Without JIT support the interpreter gives the same matches, only slower.
  jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
}

Pattern::~Pattern() { pcre2_code_free(code_); }

std::optional<Match> Pattern::find(std::string_view subject, std::size_t start) const {
  const int pairs = run(code_, jit_, subject, start);
  if (pairs <= 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(scratch());
  Match match;
  for (int group = 0; group < pairs; ++group) {
    const PCRE2_SIZE begin = ovector[2 * group];
    if (begin != PCRE2_UNSET) match.groups[group] = subject.substr(begin, ovector[2 * group + 1] - begin);
  }
  return match;
}

std::size_t Pattern::count(std::string_view subject) const {
  std::size_t matches = 0;
  for (std::size_t start = 0; start <= subject.size() && run(code_, jit_, subject, start) > 0; ++matches) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(scratch());
    // An empty match would be found again at the same place: step over one
    // character instead.
    start = ovector[1];
    if (ovector[1] == ovector[0]) {
      do ++start;
      while (start < subject.size() && (static_cast<unsigned char>(subject[start]) & 0xC0) == 0x80);
    }
  }
  return matches;
}

const Pattern& chapter_line_pattern() {
  static const Pattern pattern(chapter_line_source);
  return pattern;
}

bool is_volume_word(std::string_view word) { return word == "卷" || word == "部" || word == "篇"; }

const Pattern& heading_pattern() {
  static const Pattern pattern(heading_source);
  return pattern;
}

const Pattern& word_pattern() {
  static const Pattern pattern(word_source);
  return pattern;
}

}  // namespace penwick::outline
