#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace penwick::platform {

// `prefix` followed by `count` characters drawn from A-Z, a-z and 0-9, the
// form of every staging name the program puts in a writer's folders.
[[nodiscard]] std::string random_name(std::string_view prefix, std::size_t count);

}  // namespace penwick::platform
