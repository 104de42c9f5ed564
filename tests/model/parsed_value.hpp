// A JSON text as a command's arguments present it: parsed, then each key
// once in byte order.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "model/json_reader.hpp"
#include "model/json_value.hpp"

namespace penwick::model {

inline Value parsed_value(std::string_view json) {
  auto parsed = parse_json(json);
  EXPECT_TRUE(parsed.has_value()) << parsed.error();
  return canonical(parsed.value_or(Value()));
}

}  // namespace penwick::model
