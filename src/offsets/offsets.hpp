// Editor positions and the stored bytes of a document.
//
// The editor counts UTF-16 units of the text with one leading byte-order mark
// removed and every line break ("\r\n", a lone "\r", "\n") seen as one "\n".
// The file keeps its own form. The offset map turns an editor position into a
// byte offset by a binary search over checkpoints and a short walk, and
// applying edits copies the unchanged bytes as they are, writes new line
// breaks in the document's own style and rescans only the edited region, so a
// save changes only the bytes the writer changed.
//
// Pure code: nothing here touches the disk or takes a lock, and no function
// changes its inputs (`scan_checkpoints` extends the list it is given).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace penwick::offsets {

// A position beyond the text, between the two units of a character above
// U+FFFF, or edits that are not ascending and disjoint.
inline constexpr std::string_view bad_offset = "BAD_OFFSET";

// A map built from scratch records a checkpoint at the first step boundary
// at least this many bytes beyond the previous one.
inline constexpr std::uint64_t checkpoint_spacing = 4096;

// A step boundary of a document: its byte offset and its editor position.
struct Place {
  std::uint64_t byte = 0;
  std::uint64_t position = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

struct OffsetMap {
  // Increasing in both fields; the first is (bom_length, 0). None lies inside
  // a character, between the "\r" and "\n" of a pair, or inside the mark.
  std::vector<Place> checkpoints;
  std::uint64_t byte_length = 0;
  std::uint64_t position_length = 0;  // the editor position of the end
  std::uint64_t bom_length = 0;       // 3 when the bytes begin with EF BB BF
  friend bool operator==(const OffsetMap&, const OffsetMap&) = default;
};

// One replacement: the editor positions [from, to) take `text`'s place, with
// each "\n" of `text` written in the document's line-break style. `text`
// views the caller's string.
struct TextEdit {
  std::size_t from = 0;
  std::size_t to = 0;
  std::string_view text;
};

struct EditedDocument {
  std::string bytes;
  OffsetMap map;
};

// Walks `run`, which begins at `start`, step by step ("\r\n" is one step of
// one unit) and appends a checkpoint after each step that lies at least
// `checkpoint_spacing` bytes beyond the last one it recorded (at first
// `start`). Answers the place reached at the end of the run. `run` must be
// valid UTF-8 beginning and ending at step boundaries.
[[nodiscard]] Place scan_checkpoints(std::string_view run, Place start, std::vector<Place>& checkpoints);

// The map of a document's stored bytes, or the UTF-8 error text when they
// are not valid UTF-8.
[[nodiscard]] std::expected<OffsetMap, std::string> offset_map(std::string_view bytes);

// The byte offset of an editor position in the bytes the map was built for:
// never inside a character, between "\r" and "\n", or inside the mark.
// `bad_offset` beyond the end or between the two units of one character.
[[nodiscard]] std::expected<std::uint64_t, std::string> position_to_byte(const OffsetMap& map,
                                                                         std::string_view bytes,
                                                                         std::uint64_t position);

// Applies `edits`, which must be ascending and disjoint (an edit may start
// where the previous one ended), to the bytes the map was built for, and
// answers the new bytes with their map. The first bad edit fails the whole
// call with `bad_offset`; an edit text that is not UTF-8 gives the UTF-8
// error text. A lone "\r" is never left directly before a "\n" (they would
// read back as one line break): such a "\r" is written as "\r\n".
[[nodiscard]] std::expected<EditedDocument, std::string> apply_edits(const OffsetMap& map,
                                                                     std::string_view bytes,
                                                                     std::span<const TextEdit> edits);

// Any record with the editor positions `from`, `to` and a string `text`.
template <class Edit>
concept EditRecord = requires(const Edit& edit) {
  { edit.from } -> std::convertible_to<std::size_t>;
  { edit.to } -> std::convertible_to<std::size_t>;
  { edit.text } -> std::convertible_to<std::string_view>;
};

// The same for a list of the command's own edit records, viewed in place.
template <std::ranges::input_range Edits>
  requires EditRecord<std::ranges::range_value_t<Edits>>
[[nodiscard]] std::expected<EditedDocument, std::string> apply_edits(const OffsetMap& map,
                                                                     std::string_view bytes,
                                                                     const Edits& edits) {
  std::vector<TextEdit> views;
  for (const auto& edit : edits) views.push_back({edit.from, edit.to, std::string_view(edit.text)});
  return apply_edits(map, bytes, std::span<const TextEdit>(views));
}

}  // namespace penwick::offsets
