// Containers for the reader tests, sound or damaged on purpose: each entry
// may lie about its sizes, checksum or method, and the bytes can be patched
// afterwards at the offsets the layout functions give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace penwick::testing {

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = true;
  // What the central header claims instead of the truth.
  std::optional<std::uint32_t> declared_size;
  std::optional<std::uint32_t> declared_crc;
  std::optional<std::uint16_t> declared_method;
};

struct BuiltZip {
  std::string bytes;
  std::vector<std::size_t> local_headers;    // offset of each entry's local header
  std::vector<std::size_t> central_headers;  // offset of each entry's central header
  std::size_t end_record = 0;
};

// Entries in order, a central directory listing them in the same order, and
// an end record followed by `comment`.
[[nodiscard]] BuiltZip build_zip(const std::vector<ZipEntry>& entries, std::string_view comment = "");

// A deflated entry of `chunk` repeated `times`, made without ever holding the
// whole content: entries near the reader's size limit stay cheap to build.
[[nodiscard]] ZipEntry repeated_entry(std::string name, std::string_view chunk, std::size_t times);

// Little-endian patches.
void put_u16(std::string& bytes, std::size_t offset, std::uint16_t value);
void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value);

// A Word container of "word/document.xml" holding `body` inside the usual
// document and body elements (the document declaring the prefixes mc, wps,
// wp, a, v and w14 as Word does), and "word/styles.xml" when `styles` is
// given (inside a styles element).
[[nodiscard]] std::string word_container(std::string_view body, std::optional<std::string_view> styles = std::nullopt,
                                         bool deflate = true);

}  // namespace penwick::testing
