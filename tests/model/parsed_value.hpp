// A JSON text as a command's arguments present it: parsed, then each key
// once in byte order.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "json/reader.hpp"
#include "json/value.hpp"

namespace penwick::model {

inline json::Value parsed_value(std::string_view text) {
  auto parsed = json::parse_json(text);
  EXPECT_TRUE(parsed.has_value()) << parsed.error();
  return json::canonical(parsed.value_or(json::Value()));
}

}  // namespace penwick::model
