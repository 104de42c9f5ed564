// The inline scanner: a stack of "*" and "_" openers matched by later runs of
// the same character, two at a time for bold and one for italic, with
// backslash escapes and code spans hiding what they cover.
#include <algorithm>
#include <limits>
#include <string>

#include "manuscript_style/manuscript_style.hpp"
#include "text/utf8.hpp"

namespace penwick::manuscript_style {
namespace {

struct Opener {
  std::size_t position = 0;
  char marker = 0;
  std::size_t count = 0;
};

// A matched delimiter: length 2 toggles bold, length 1 italic.
struct Event {
  std::size_t position = 0;
  std::size_t length = 0;
  bool opening = false;
};

constexpr char32_t no_character = 0xFFFFFFFF;

char32_t character_before(std::string_view text, std::size_t at) {
  if (at == 0) return no_character;
  std::size_t start = at - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return text::next_code_point(text, start);
}

char32_t character_at(std::string_view text, std::size_t at) {
  return at < text.size() ? text::next_code_point(text, at) : no_character;
}

bool is_ascii_alphanumeric(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool flanks(char32_t c) { return c != no_character && !text::is_white_space(c); }

std::size_t run_end(std::string_view text, std::size_t from) {
  const std::size_t end = text.find_first_not_of(text[from], from);
  return end == std::string_view::npos ? text.size() : end;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::vector<Event> scan() {
    for (std::size_t at = 0; at < text_.size();) {
      const char c = text_[at];
      if (c == '\\') {
        at = std::min(at + 2, text_.size());
      } else if (c == '`') {
        at = skip_code_span(at);
      } else if (c == '*' || c == '_') {
        at = delimiter_run(at);
      } else {
        ++at;
      }
    }
    return std::move(events_);
  }

 private:
  // Past the code span that opens at `at`, or past the opening run alone when
  // no run of as many backticks follows.
  std::size_t skip_code_span(std::size_t at) {
    const std::size_t after = run_end(text_, at);
    const std::size_t length = after - at;
    // No run of `length` backticks after an earlier point means none of that
    // length or longer after this later one: skip the search.
    if (length >= shortest_unclosed_) return after;
    const std::size_t closing = text_.find(std::string(length, '`'), after);
    if (closing == std::string_view::npos) {
      shortest_unclosed_ = length;
      return after;
    }
    return closing + length;
  }

  std::size_t delimiter_run(std::size_t at) {
    const char marker = text_[at];
    const std::size_t after = run_end(text_, at);
    const std::size_t length = after - at;
    const char32_t previous = character_before(text_, at);
    const char32_t next = character_at(text_, after);
    // Underscores inside an ASCII word (snake_case) are letters, not emphasis.
    if (marker == '_' && is_ascii_alphanumeric(previous) && is_ascii_alphanumeric(next)) return after;
    std::size_t used = 0;
    if (flanks(previous)) used = close(at, marker, length);
    if (length > used && flanks(next)) openers_.push_back({at + used, marker, length - used});
    return after;
  }

  // Matches the run against the openers on top of the stack while they carry
  // the same character; stops at the first opener of the other one.
  std::size_t close(std::size_t at, char marker, std::size_t length) {
    std::size_t used = 0;
    while (!openers_.empty() && openers_.back().marker == marker && used < length) {
      Opener opener = openers_.back();
      openers_.pop_back();
      const std::size_t taken = std::min({opener.count, length - used, std::size_t{2}});
      events_.push_back({opener.position + opener.count - taken, taken, true});
      events_.push_back({at + used, taken, false});
      used += taken;
      if (opener.count > taken) openers_.push_back({opener.position, opener.marker, opener.count - taken});
    }
    return used;
  }

  std::string_view text_;
  std::vector<Opener> openers_;
  std::vector<Event> events_;
  std::size_t shortest_unclosed_ = std::numeric_limits<std::size_t>::max();
};

std::vector<EmphasisRun> runs_between(std::vector<Event> events, std::size_t length) {
  std::ranges::sort(events, {}, &Event::position);
  std::vector<EmphasisRun> runs;
  runs.reserve(events.size() + 1);
  std::size_t cursor = 0;
  int bold = 0;
  int italic = 0;
  for (const Event& event : events) {
    if (cursor < event.position) runs.push_back({cursor, event.position, bold > 0, italic > 0});
    int& depth = event.length == 2 ? bold : italic;
    depth += event.opening ? 1 : -1;
    cursor = event.position + event.length;
  }
  if (cursor < length) runs.push_back({cursor, length, bold > 0, italic > 0});
  return runs;
}

}  // namespace

std::vector<EmphasisRun> emphasis_runs(std::string_view text, bool literal) {
  const std::vector<EmphasisRun> plain{{0, text.size(), false, false}};
  if (literal || text.find_first_of("*_") == std::string_view::npos) return plain;
  std::vector<Event> events = Scanner(text).scan();
  if (events.empty()) return plain;
  return runs_between(std::move(events), text.size());
}

}  // namespace penwick::manuscript_style
