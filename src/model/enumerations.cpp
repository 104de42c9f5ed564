/*
 * Turns enumeration names into values and back, and plugs those conversions into the JSON codecs.
 * Each visit_ function hands its name table to by_name, which asks rank_of_name for the name's
 * position and casts that position to the enum. The _from_value readers run the matching codec
 * over a parsed value, and the _arg readers run it over one key of a command's arguments.
 */
#include "model/enumerations.hpp"

#include <cstddef>

#include "json/command_arguments.hpp"
#include "json/record.hpp"

namespace penwick::model {

using namespace json;

namespace {

// Names in rank order; a value's rank is its position here and in its enum.
constexpr std::string_view format_names[] = {"md", "txt", "doc", "pdf"};
constexpr std::string_view diagram_format_names[] = {"svg", "opml", "mm"};
constexpr std::string_view folder_action_names[] = {"mount", "migrate"};
constexpr std::string_view window_action_names[] = {"minimize", "fit", "fullscreen", "close", "paste"};
constexpr std::string_view align_names[] = {"left", "center", "right", "justify"};

// The cast is right only while each table lists its names in the enum's declaration order. For
// example, "doc" is at position 2 of format_names and Format::doc is the enum's third value, so
// rank 2 becomes Format::doc. Reordering either side without the other maps names to the wrong
// values.
template <typename E, std::size_t N>
std::expected<E, std::string> by_name(const std::string_view (&names)[N], std::string_view name,
                                      const Value* payload) {
  auto rank = rank_of_name(names, {name, payload});
  // The failure message from rank_of_name is passed on unchanged, whether it reports an unknown
  // name or a payload that is present and not null.
  if (!rank) return std::unexpected(std::move(rank.error()));
  return static_cast<E>(*rank);
}

}  // namespace

std::expected<Format, std::string> visit_format(std::string_view name, const Value* payload) {
  return by_name<Format>(format_names, name, payload);
}

std::expected<DiagramFormat, std::string> visit_diagram_format(std::string_view name, const Value* payload) {
  return by_name<DiagramFormat>(diagram_format_names, name, payload);
}

std::expected<FolderAction, std::string> visit_folder_action(std::string_view name, const Value* payload) {
  return by_name<FolderAction>(folder_action_names, name, payload);
}

std::expected<WindowAction, std::string> visit_window_action(std::string_view name, const Value* payload) {
  return by_name<WindowAction>(window_action_names, name, payload);
}

std::expected<Align, std::string> visit_align(std::string_view name, const Value* payload) {
  return by_name<Align>(align_names, name, payload);
}

// Indexes the table by the enum's underlying value, so Align::justify (3) yields "justify". It
// depends on the same ordering as the reading direction.
std::string_view align_name(Align align) { return align_names[static_cast<std::size_t>(align)]; }

std::expected<Format, std::string> format_from_value(const Value& value) {
  return read_value<FormatCodec>(value, Source::argument);
}

std::expected<DiagramFormat, std::string> diagram_format_from_value(const Value& value) {
  return read_value<DiagramFormatCodec>(value, Source::argument);
}

std::expected<FolderAction, std::string> folder_action_from_value(const Value& value) {
  return read_value<FolderActionCodec>(value, Source::argument);
}

std::expected<WindowAction, std::string> window_action_from_value(const Value& value) {
  return read_value<WindowActionCodec>(value, Source::argument);
}

std::expected<Align, std::string> align_from_value(const Value& value) {
  return read_value<AlignCodec>(value, Source::argument);
}

// Format and diagram format share the key "format", and folder and window actions share the key
// "action". There is no command-argument reader for Align.
std::expected<Format, std::string> format_arg(const Value& arguments, std::string_view command) {
  return read_argument<FormatCodec>(arguments, command, "format");
}

std::expected<DiagramFormat, std::string> diagram_format_arg(const Value& arguments, std::string_view command) {
  return read_argument<DiagramFormatCodec>(arguments, command, "format");
}

std::expected<FolderAction, std::string> folder_action_arg(const Value& arguments, std::string_view command) {
  return read_argument<FolderActionCodec>(arguments, command, "action");
}

std::expected<WindowAction, std::string> window_action_arg(const Value& arguments, std::string_view command) {
  return read_argument<WindowActionCodec>(arguments, command, "action");
}

}  // namespace penwick::model
