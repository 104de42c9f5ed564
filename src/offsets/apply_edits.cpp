// Applying edits in three steps: convert the editor ranges to byte ranges
// (all checked before anything is built), build the new bytes with line
// breaks in the document's style, and rebuild the map by rescanning only
// from the checkpoint before the first edit to the checkpoint after the last.
#include <algorithm>
#include <cassert>
#include <iterator>

#include "errors/errors.hpp"
#include "offsets/offsets.hpp"
#include "text/utf8.hpp"

namespace penwick::offsets {
namespace {

struct ByteEdit {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::string_view text;
};

std::expected<std::vector<ByteEdit>, std::string> byte_edits(const OffsetMap& map, std::string_view bytes,
                                                             std::span<const TextEdit> edits) {
  std::vector<ByteEdit> converted;
  converted.reserve(edits.size());
  std::size_t previous_to = 0;
  for (const TextEdit& edit : edits) {
    if (edit.from < previous_to || edit.to < edit.from) return std::unexpected(std::string(bad_offset));
    const auto from = position_to_byte(map, bytes, edit.from);
    if (!from) return std::unexpected(from.error());
    const auto to = position_to_byte(map, bytes, edit.to);
    if (!to) return std::unexpected(to.error());
    converted.push_back({*from, *to, edit.text});
    previous_to = edit.to;
  }
  return converted;
}

// The document's first line break decides: "\n", "\r\n" or a lone "\r";
// a document without one takes "\n".
std::string_view line_break_style(std::string_view bytes) {
  const std::size_t first = bytes.find_first_of("\r\n");
  if (first == std::string_view::npos || bytes[first] == '\n') return "\n";
  if (first + 1 < bytes.size() && bytes[first + 1] == '\n') return "\r\n";
  return "\r";
}

std::string styled_text(std::string_view text, std::string_view line_break) {
  std::string styled;
  styled.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      styled += line_break;
    } else {
      styled += c;
    }
  }
  return styled;
}

// Collects the new bytes from copied runs and edit texts.
class NewBytes {
 public:
  explicit NewBytes(std::size_t capacity) { bytes_.reserve(capacity); }

  // Where two pieces meet, a lone "\r" (the end of a copied run at an edit,
  // or an edit text's last character) followed by a "\n" would read back as
  // one "\r\n" line break: the editor's text would lose a line break and
  // every later position would shift. The "\r" is completed to "\r\n" so the
  // "\n" stays a line break of its own. Inside one piece nothing changes.
  void append(std::string_view piece) {
    if (piece.starts_with('\n') && bytes_.ends_with('\r')) bytes_ += '\n';
    bytes_ += piece;
  }

  [[nodiscard]] std::string take() && { return std::move(bytes_); }

 private:
  std::string bytes_;
};

std::string new_bytes(std::string_view bytes, const std::vector<ByteEdit>& edits) {
  const std::string_view line_break = line_break_style(bytes);
  std::size_t text_bytes = 0;
  for (const ByteEdit& edit : edits) text_bytes += edit.text.size();
  NewBytes result(bytes.size() + 2 * text_bytes + edits.size());
  std::uint64_t copied_to = 0;  // from 0, so a byte-order mark stays in place
  for (const ByteEdit& edit : edits) {
    result.append(bytes.substr(copied_to, edit.from - copied_to));
    result.append(styled_text(edit.text, line_break));
    copied_to = edit.to;
  }
  result.append(bytes.substr(copied_to));
  return std::move(result).take();
}

// The map of `bytes` after `edits` turned the old document into it. Text
// after the first checkpoint beyond the last edit is unchanged, so its
// checkpoints only shift by the change in length and in positions.
std::expected<OffsetMap, std::string> rebuilt_map(const OffsetMap& old, std::string_view bytes,
                                                  const std::vector<ByteEdit>& edits) {
  const auto& points = old.checkpoints;
  const auto by_byte = [](const Place& checkpoint, std::uint64_t byte) { return checkpoint.byte < byte; };
  const auto first_at_or_after_from = std::lower_bound(points.begin(), points.end(), edits.front().from, by_byte);
  const auto start = first_at_or_after_from == points.begin() ? points.begin() : std::prev(first_at_or_after_from);
  const auto resume = std::upper_bound(points.begin(), points.end(), edits.back().to,
                                       [](std::uint64_t byte, const Place& checkpoint) { return byte < checkpoint.byte; });
  const bool resumes_at_checkpoint = resume != points.end();
  const Place old_resume = resumes_at_checkpoint ? *resume : Place{old.byte_length, old.position_length};
  const std::uint64_t new_resume_byte = old_resume.byte + bytes.size() - old.byte_length;

  OffsetMap map;
  map.bom_length = old.bom_length;
  map.checkpoints.assign(points.begin(), std::next(start));
  const std::string_view run = bytes.substr(start->byte, new_resume_byte - start->byte);
  if (auto error = text::validate_utf8(run)) {
    error->valid_up_to += start->byte;
    return std::unexpected(errors::utf8_error_text(*error));
  }
  const Place reached = scan_checkpoints(run, *start, map.checkpoints);
  assert(reached.byte == new_resume_byte);
  if (!resumes_at_checkpoint) {
    map.byte_length = reached.byte;
    map.position_length = reached.position;
    return map;
  }
  if (map.checkpoints.back().byte != reached.byte) map.checkpoints.push_back(reached);
  const auto shifted = [&](const Place& checkpoint) {
    return Place{checkpoint.byte - old_resume.byte + reached.byte,
                 checkpoint.position - old_resume.position + reached.position};
  };
  std::transform(std::next(resume), points.end(), std::back_inserter(map.checkpoints), shifted);
  const Place end = shifted({old.byte_length, old.position_length});
  map.byte_length = end.byte;
  map.position_length = end.position;
  return map;
}

}  // namespace

std::expected<EditedDocument, std::string> apply_edits(const OffsetMap& map, std::string_view bytes,
                                                       std::span<const TextEdit> edits) {
  if (edits.empty()) return EditedDocument{std::string(bytes), map};
  const auto converted = byte_edits(map, bytes, edits);
  if (!converted) return std::unexpected(converted.error());
  EditedDocument edited{new_bytes(bytes, *converted), {}};
  auto rebuilt = rebuilt_map(map, edited.bytes, *converted);
  if (!rebuilt) return std::unexpected(rebuilt.error());
  edited.map = std::move(*rebuilt);
  return edited;
}

}  // namespace penwick::offsets
