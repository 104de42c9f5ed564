/*
 * Formats the JSON payloads of menu and drop events and hands the dropped paths to the writer
 * state.
 */
#include "main/native_events.hpp"

#include <cmath>

#include "json/writer.hpp"

namespace penwick::main {
namespace {

// JSON has no NaN or infinity, so those become null.
std::string number_or_null(double value) { return std::isfinite(value) ? json::format_number(value) : "null"; }

}  // namespace

std::string menu_event_payload(std::string_view id) {
  std::string payload;
  json::append_quoted(payload, id);
  return payload;
}

std::string drop_event_payload(double x, double y) { return "[" + number_or_null(x) + "," + number_or_null(y) + "]"; }

void store_dropped_paths(ipc::Writer& writer, std::vector<std::filesystem::path> paths) {
  if (auto list = writer.dropped.lock()) **list = std::move(paths);
}

}  // namespace penwick::main
