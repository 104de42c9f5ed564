// Taking one entry out of a ZIP container held whole in memory, as the Word
// document reader needs: found through the central directory, stored or
// deflated, checked against its declared size and CRC-32, and answered as
// UTF-8 text. The container is hostile input: every field is bounds-checked,
// no entry larger than `zip_entry_limit` is extracted, and inflation stops one
// byte past the declared size.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace penwick::publish {

// The largest uncompressed entry accepted (192 MiB); an entry may be exactly
// this large.
inline constexpr std::size_t zip_entry_limit = 201'326'592;

inline constexpr std::string_view invalid_container = "Invalid DOCX container";
inline constexpr std::string_view invalid_zip = "Invalid ZIP";
inline constexpr std::string_view invalid_directory = "Invalid DOCX directory";
inline constexpr std::string_view invalid_filename = "Invalid DOCX filename";
inline constexpr std::string_view section_too_large = "DOCX section too large";
inline constexpr std::string_view truncated_container = "Truncated DOCX";
inline constexpr std::string_view unsupported_compression = "Unsupported DOCX compression";
inline constexpr std::string_view checksum_mismatch = "DOCX checksum mismatch";

// The text of the first central-directory entry named exactly `name` (bytes
// compared as they are), or none when the directory has no such entry. The
// first failing check decides the error: one of the texts above, the
// inflater's message for a corrupt deflate stream, or the UTF-8 error text.
// Entries other than the named one are never extracted. Pure: any thread.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> read_zip_entry(std::string_view container,
                                                                                    std::string_view name);

}  // namespace penwick::publish
