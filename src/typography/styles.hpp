// Style ranges over a document's normalised text: which ranges may be stored,
// the look-ups the Word layout and writer make per paragraph and per run, and
// the joining of several documents' ranges for an export.
//
// Positions count UTF-16 code units of the normalised text (no leading BOM,
// every line end one "\n"). Everything here is plain work on values: no
// locks, no input or output.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/typesetting.hpp"

namespace penwick::typography {

// A piece of the text handed to `size_runs`, with the value of the size band
// that covers it, or none.
struct SizeRun {
  std::string_view text;
  std::optional<double> size;
  bool operator==(const SizeRun&) const = default;
};

// Whether `styles` may be stored for `normalized_text`: every list ascending
// without overlap (touching is fine), every band non-empty, every value
// within its kind's bounds (an alignment a whole number), and every band edge
// on a character boundary of the text (not past its end, not inside a
// surrogate pair). An empty map is always valid.
[[nodiscard]] bool valid_styles(const model::Styles& styles, std::string_view normalized_text);

// The bands of `kind` that overlap [from, to), in order, as a view into the
// list; empty for an empty range or a missing kind. Relies on the list being
// ascending without overlap, as `valid_styles` and `usable_styles` leave it.
[[nodiscard]] std::span<const model::Band> bands_in(const model::Styles& styles, model::StyleKind kind,
                                                    std::size_t from, std::size_t to);

// Cuts `text`, which begins at position `start` and is `length` units long,
// at the edges of the size bands that overlap it: pieces without a band carry
// no size, empty pieces are dropped. An empty text gives no runs. A band edge
// inside a surrogate pair moves past that character.
[[nodiscard]] std::vector<SizeRun> size_runs(std::string_view text, std::size_t start, std::size_t length,
                                             const model::Styles& styles);

// Appends every band of `source`, moved by `shift`, to the list of its kind in
// `target`; a kind of the source gets a list in the target even when its own
// list is empty. The target's lists are not sorted again.
void append_shifted_styles(model::Styles& target, const model::Styles& source, std::size_t shift);

// The bands that layout and export may take from a stored record: its styles
// when it was saved for `revision` (the revision of the document's bytes as
// read) and they pass `valid_styles` against `normalized_text`; no bands
// otherwise. A manifest can be edited by hand or by another copy of the
// program, so ranges read from it are never trusted as they stand.
[[nodiscard]] model::Styles usable_styles(const model::Stored& record, std::string_view revision,
                                          std::string_view normalized_text);

// The digest of the record's compact form, or none when there is no record.
[[nodiscard]] std::optional<std::string> typesetting_token(const std::optional<model::Stored>& record);

}  // namespace penwick::typography
