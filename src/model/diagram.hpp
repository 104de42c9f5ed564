// The records of a mind map's adjustments and of the diagram file that keeps
// them in a root's `.novel/maps`. The native side stores the adjustments and
// hands them back without interpreting them: any string is a valid key or
// value, and a list may repeat a string.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace penwick::model {

// The diagram file format this program writes and loads.
inline constexpr std::uint32_t diagram_version = 1;

// Every key may be absent (empty) and is always written.
struct Changes {
  std::map<std::string, std::string> labels;
  std::map<std::string, std::string> parents;
  std::map<std::string, std::vector<std::string>> order;
  std::map<std::string, std::string> added;
  std::vector<std::string> hidden;
  bool operator==(const Changes&) const = default;
};

// The content of a diagram file. Whether its version and key are the ones
// wanted is decided by whoever loads it.
struct Diagram {
  std::uint32_t version = 0;
  std::string key;
  Changes changes;
  bool operator==(const Diagram&) const = default;
};

// The answer of `load_diagram`; `revision` is none when the map has no file.
struct DiagramState {
  std::optional<std::string> revision;
  Changes changes;
  bool operator==(const DiagramState&) const = default;
};

const json::Record<Changes>& description(std::type_identity<Changes>);
const json::Record<Diagram>& description(std::type_identity<Diagram>);
const json::Record<DiagramState>& description(std::type_identity<DiagramState>);

// The whole text of a diagram file; the reader's message with its position
// on failure.
[[nodiscard]] std::expected<Diagram, std::string> read_diagram(std::string_view text);

// JSON text holding one `Changes` and nothing but white space after it.
[[nodiscard]] std::expected<Changes, std::string> read_changes(std::string_view text);

// A parsed value, such as the argument "changes" of `save_diagram`.
[[nodiscard]] std::expected<Changes, std::string> changes_from_value(const json::Value& value);

// The argument "changes" of `save_diagram`: the command's argument error
// ("invalid args `changes` for command `save_diagram`: ...") on failure.
[[nodiscard]] std::expected<Changes, std::string> changes_arg(const json::Value& arguments);

// Writing cannot fail: every string here was read from JSON, so it is UTF-8.

// The text of a diagram file: version 1, the key and the changes, pretty,
// followed by one "\n".
[[nodiscard]] std::string write_diagram(std::string_view key, const Changes& changes);

[[nodiscard]] std::string write_changes(const Changes& changes, json::Style style);

// Compact: {"revision":...,"changes":{...}}.
[[nodiscard]] std::string write_diagram_state(const DiagramState& state);

}  // namespace penwick::model
