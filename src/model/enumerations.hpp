// The enumerations without data that commands take as arguments, and the
// paragraph alignment of the Word page style. Each is read from its name as a
// JSON string, or from an object whose one key is the name and whose value is
// null; names are compared byte for byte and ranks are never accepted.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "json/codecs.hpp"
#include "json/value.hpp"

namespace penwick::model {

// The file format of `export_text` and `import_files`.
enum class Format { md, txt, doc, pdf };
// The file type of an exported mind map.
enum class DiagramFormat { svg, opml, mm };
// What `pick_folder` does with the chosen folder.
enum class FolderAction { mount, migrate };
// The operation of `window_action` on the application window.
enum class WindowAction { minimize, fit, fullscreen, close, paste };
// The paragraph alignment of the Word preview and export.
enum class Align { left, center, right, justify };

// The name steps: the value bearing `name`, or the unknown-name message; then
// a payload that is present and not null fails with "..., expected unit".
[[nodiscard]] std::expected<Format, std::string> visit_format(std::string_view name, const json::Value* payload);
[[nodiscard]] std::expected<DiagramFormat, std::string> visit_diagram_format(std::string_view name,
                                                                             const json::Value* payload);
[[nodiscard]] std::expected<FolderAction, std::string> visit_folder_action(std::string_view name,
                                                                           const json::Value* payload);
[[nodiscard]] std::expected<WindowAction, std::string> visit_window_action(std::string_view name,
                                                                           const json::Value* payload);
[[nodiscard]] std::expected<Align, std::string> visit_align(std::string_view name, const json::Value* payload);

using FormatCodec = json::EnumerationOf<Format, visit_format>;
using DiagramFormatCodec = json::EnumerationOf<DiagramFormat, visit_diagram_format>;
using FolderActionCodec = json::EnumerationOf<FolderAction, visit_folder_action>;
using WindowActionCodec = json::EnumerationOf<WindowAction, visit_window_action>;

// The only enumeration ever written: as its name, in the preview's lines.
[[nodiscard]] std::string_view align_name(Align align);

struct AlignCodec : json::EnumerationOf<Align, visit_align> {
  static void write(Align align, json::JsonWriter& out) { out.string(align_name(align)); }
};

// Readers of a parsed value (no positions in the messages).
[[nodiscard]] std::expected<Format, std::string> format_from_value(const json::Value& value);
[[nodiscard]] std::expected<DiagramFormat, std::string> diagram_format_from_value(const json::Value& value);
[[nodiscard]] std::expected<FolderAction, std::string> folder_action_from_value(const json::Value& value);
[[nodiscard]] std::expected<WindowAction, std::string> window_action_from_value(const json::Value& value);
[[nodiscard]] std::expected<Align, std::string> align_from_value(const json::Value& value);

// The command's argument ("format", "format", "action", "action") read from
// its arguments object; the error string is the command's answer: the
// missing-key error when absent (null is not absent), else the wrapped message.
[[nodiscard]] std::expected<Format, std::string> format_arg(const json::Value& arguments, std::string_view command);
[[nodiscard]] std::expected<DiagramFormat, std::string> diagram_format_arg(const json::Value& arguments,
                                                                           std::string_view command);
[[nodiscard]] std::expected<FolderAction, std::string> folder_action_arg(const json::Value& arguments,
                                                                         std::string_view command);
[[nodiscard]] std::expected<WindowAction, std::string> window_action_arg(const json::Value& arguments,
                                                                         std::string_view command);

}  // namespace penwick::model
