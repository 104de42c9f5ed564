// The program's identity. The version text stands in the configuration, the
// first start-up log line and the About box, which must agree.
#pragma once

#include <string_view>

namespace penwick::main {

inline constexpr std::string_view product_name = "Penwick";
inline constexpr std::string_view product_version = "1.0.1";
inline constexpr std::string_view package_description = "Local long-form Markdown editor";

}  // namespace penwick::main
