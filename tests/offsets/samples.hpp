// Byte sequences the offset tests place in documents.
#pragma once

#include <string>

namespace penwick::offsets::samples {

inline const std::string bom = "\xEF\xBB\xBF";
inline const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

}  // namespace penwick::offsets::samples
