// Codes that modules on different layers answer alike, defined once here
// below them all. A code raised by one module lives in that module's header.
#pragma once

#include <string_view>

namespace penwick::errors {

// A path that leads out of where it must stay: through a link, outside its
// root, or not a valid rel.
inline constexpr std::string_view invalid_path = "INVALID_PATH";

// Another command, in this process or another, kept a lock of the library
// longer than the bounded wait: nothing was done.
inline constexpr std::string_view library_busy = "LIBRARY_BUSY";

}  // namespace penwick::errors
