// Sections: value bounds per kind, the validation of ranges, the band
// look-up and the size split, joining ranges, and the record's token.
#include "typography/styles.hpp"

#include <algorithm>
#include <cmath>

#include "text/utf8.hpp"

namespace penwick::typography {
namespace {

// Closed range of allowed values for one style kind.
struct Bounds {
  double smallest;
  double largest;
};

// By kind, in rank order; both bounds are allowed values.
constexpr Bounds kind_bounds[] = {
    {14.0, 34.0},    // size
    {1.3, 2.8},      // leading
    {0.0, 32.0},     // gap
    {400.0, 1040.0}, // width
    {0.0, 3.0},      // indent
    {0.0, 3.0},      // align
};

bool allowed_value(model::StyleKind kind, double value) {
  // Indexes `kind_bounds` by the enum's value, so the table's rows must follow `StyleKind`'s
  // order.
  const Bounds bounds = kind_bounds[static_cast<std::size_t>(kind)];
  // Written so that NaN fails too.
  if (!(value >= bounds.smallest && value <= bounds.largest)) return false;
  // Align must also be a whole number: 2.0 passes, 1.5 fails.
  return kind != model::StyleKind::align || std::trunc(value) == value;
}

// The bytes of the character that begins at `offset`, never past the end.
std::size_t character_bytes(std::string_view text, std::size_t offset) {
  // Clamped so that a sequence cut short at the end of the text never steps past it.
  return std::min(text::utf8_sequence_length(static_cast<unsigned char>(text[offset])), text.size() - offset);
}

// Bands must be sorted, non-empty (`to` > `from`) and may touch but not overlap: [0,5),[5,9)
// passes, [0,5),[4,9) fails. Starting `previous` at 0 admits a first band at 0.
bool ordered_without_overlap(model::StyleKind kind, const std::vector<model::Band>& bands) {
  std::size_t previous = 0;
  for (const model::Band& band : bands) {
    if (band.from < previous || band.to <= band.from || !allowed_value(kind, band.value)) return false;
    previous = band.to;
  }
  return true;
}

// Every position must start a character, or be the text's length.
bool on_character_boundaries(std::vector<std::size_t> positions, std::string_view text) {
  // Sorting and removing duplicates lets a single forward walk over the text check every position.
  std::ranges::sort(positions);
  const auto [kept_end, _] = std::ranges::unique(positions);
  positions.erase(kept_end, positions.end());

  auto next = positions.begin();
  std::size_t units = 0;
  // Positions count UTF-16 units; the walk moves one character at a time, adding its unit count to
  // `units` and its byte length to `offset`.
  for (std::size_t offset = 0; offset < text.size() && next != positions.end();) {
    if (*next < units) return false;  // between the two units of a surrogate pair
    if (*next == units) ++next;
    units += text::utf16_length_of_lead(static_cast<unsigned char>(text[offset]));
    offset += character_bytes(text, offset);
  }
  // The walk stops when positions run out or at the text's end; any position left over must be
  // exactly one, equal to the total unit length.
  return next == positions.end() || (*next == units && next + 1 == positions.end());
}

}  // namespace

// Checks each kind's order and values, then checks the ends of all bands of every kind against the
// text together.
bool valid_styles(const model::Styles& styles, std::string_view normalized_text) {
  std::vector<std::size_t> positions;
  for (const auto& [kind, bands] : styles) {
    if (!ordered_without_overlap(kind, bands)) return false;
    for (const model::Band& band : bands) {
      positions.push_back(band.from);
      positions.push_back(band.to);
    }
  }
  return on_character_boundaries(std::move(positions), normalized_text);
}

// Two binary searches over a sorted list: `first` is the first band ending after `from`, `last`
// the first starting at or after `to`. With bands [0,4),[4,8),[8,12) and the span 5 to 9, `first`
// is index 1 and `last` index 3, giving two bands.
std::span<const model::Band> bands_in(const model::Styles& styles, model::StyleKind kind, std::size_t from,
                                      std::size_t to) {
  const auto found = styles.find(kind);
  if (from >= to || found == styles.end()) return {};
  const std::vector<model::Band>& bands = found->second;
  const auto first = std::ranges::partition_point(bands, [&](const model::Band& band) { return band.to <= from; });
  const auto last = std::ranges::partition_point(bands, [&](const model::Band& band) { return band.from < to; });
  // Only a list out of order can put `last` before `first`.
  if (last <= first) return {};
  return {first, last};
}

// `text` begins at UTF-16 unit `start` and spans `length` units; the answer splits it into runs
// carrying a band's size, or none for the gaps between bands.
std::vector<SizeRun> size_runs(std::string_view text, std::size_t start, std::size_t length,
                               const model::Styles& styles) {
  if (text.empty()) return {};
  const std::size_t end = start + length;
  const auto bands = bands_in(styles, model::StyleKind::size, start, end);
  if (bands.empty()) return {{text, std::nullopt}};

  struct Segment {
    std::size_t end;
    std::optional<double> size;
  };
  std::vector<Segment> segments;
  std::size_t cursor = start;
  for (const model::Band& band : bands) {
    const std::size_t band_start = std::max(start, band.from);
    // A gap before a band becomes a run without a size.
    if (cursor < band_start) segments.push_back({band_start, std::nullopt});
    // A band reaching past the span is cut at `end`.
    cursor = std::min(band.to, end);
    segments.push_back({cursor, band.value});
  }
  if (cursor < end) segments.push_back({end, std::nullopt});

  std::vector<SizeRun> runs;
  std::size_t offset = 0;
  std::size_t units = start;
  for (const Segment& segment : segments) {
    const std::size_t begin = offset;
    while (units < segment.end && offset < text.size()) {
      units += text::utf16_length_of_lead(static_cast<unsigned char>(text[offset]));
      offset += character_bytes(text, offset);
    }
    // A segment that covers no whole character gives no run.
    if (offset > begin) runs.push_back({text.substr(begin, offset - begin), segment.size});
  }
  return runs;
}

// Appends onto each kind's list without sorting, so the target stays ordered only when `shift`
// places every moved band after the bands already there.
void append_shifted_styles(model::Styles& target, const model::Styles& source, std::size_t shift) {
  for (const auto& [kind, bands] : source) {
    std::vector<model::Band>& list = target[kind];
    for (const model::Band& band : bands) list.push_back({band.from + shift, band.to + shift, band.value});
  }
}

model::Styles usable_styles(const model::Stored& record, std::string_view revision,
                            std::string_view normalized_text) {
  // A record for another revision, or one whose ranges fail against this text, gives no styles.
  if (record.revision != revision || !valid_styles(record.styles, normalized_text)) return {};
  return record.styles;
}

std::optional<std::string> typesetting_token(const std::optional<model::Stored>& record) {
  // No record has no token.
  if (!record) return std::nullopt;
  return model::typesetting_token(*record);
}

}  // namespace penwick::typography
