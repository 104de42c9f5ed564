// The one reply every command invocation gets: a JSON value, raw bytes sent
// as they are, or one error string.
#pragma once

#include <expected>
#include <string>

namespace penwick::ipc {

struct Reply {
  enum class Form { json, bytes, error };
  Form form = Form::json;
  std::string body;  // JSON text, the bytes, or the error string
  friend bool operator==(const Reply&, const Reply&) = default;
};

[[nodiscard]] inline Reply json_reply(std::string json) { return {Reply::Form::json, std::move(json)}; }
[[nodiscard]] inline Reply bytes_reply(std::string bytes) { return {Reply::Form::bytes, std::move(bytes)}; }
[[nodiscard]] inline Reply error_reply(std::string text) { return {Reply::Form::error, std::move(text)}; }

// A body's JSON text or its error string.
[[nodiscard]] inline Reply json_or_error(std::expected<std::string, std::string> result) {
  return result ? json_reply(std::move(*result)) : error_reply(std::move(result.error()));
}

// A body's raw bytes or its error string.
[[nodiscard]] inline Reply bytes_or_error(std::expected<std::string, std::string> result) {
  return result ? bytes_reply(std::move(*result)) : error_reply(std::move(result.error()));
}

}  // namespace penwick::ipc
