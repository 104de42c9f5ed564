// The reader walks only what it needs: the end record (searched backwards
// within the largest possible comment), the central headers up to the named
// one, and that entry's local header and data. Sizes and CRC come from the
// central directory; the local header gives only where the data begins.
#include "publish/zip_reader.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

#include "errors/errors.hpp"
#include "text/utf8.hpp"

namespace penwick::publish {
namespace {

using Entry = std::expected<std::optional<std::string>, std::string>;

constexpr std::uint32_t end_record_signature = 0x06054B50;
constexpr std::uint32_t central_header_signature = 0x02014B50;
// The 22-byte end record and a comment of at most 65,535 bytes.
constexpr std::size_t end_record_window = 22 + 65'535;
constexpr std::size_t central_header_size = 46;
constexpr std::size_t local_header_size = 30;
constexpr std::uint16_t method_stored = 0;
constexpr std::uint16_t method_deflate = 8;

std::unexpected<std::string> failure(std::string_view text) { return std::unexpected(std::string(text)); }

// Little-endian fields, read only when they lie wholly inside the container.
class Fields {
 public:
  explicit Fields(std::string_view bytes) : bytes_(bytes) {}

  [[nodiscard]] bool holds(std::size_t offset, std::size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  [[nodiscard]] std::optional<std::uint16_t> u16(std::size_t offset) const {
    if (!holds(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(byte(offset) | byte(offset + 1) << 8);
  }
  [[nodiscard]] std::optional<std::uint32_t> u32(std::size_t offset) const {
    if (!holds(offset, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(byte(offset) | byte(offset + 1) << 8 | byte(offset + 2) << 16 |
                                      static_cast<std::uint32_t>(byte(offset + 3)) << 24);
  }
  [[nodiscard]] std::string_view slice(std::size_t offset, std::size_t length) const {
    return bytes_.substr(offset, length);
  }
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }

 private:
  [[nodiscard]] std::uint32_t byte(std::size_t offset) const { return static_cast<unsigned char>(bytes_[offset]); }
  std::string_view bytes_;
};

// The last end-record signature within the window; the search never goes
// on past it, even when the record there proves unusable.
std::expected<std::size_t, std::string> find_end_record(const Fields& zip) {
  const std::size_t window = std::min(zip.size(), end_record_window);
  if (window < 4) return failure(invalid_container);
  for (std::size_t position = zip.size() - 4;; --position) {
    if (zip.u32(position) == end_record_signature) return position;
    if (position == zip.size() - window) return failure(invalid_container);
  }
}

// The offset of the named entry's central header, or none after `count`
// headers without it.
std::expected<std::optional<std::size_t>, std::string> find_central_header(const Fields& zip, std::size_t offset,
                                                                          std::uint16_t count, std::string_view name) {
  for (std::uint16_t walked = 0; walked < count; ++walked) {
    if (zip.u32(offset) != central_header_signature) return failure(invalid_directory);
    const auto name_length = zip.u16(offset + 28);
    const auto extra_length = zip.u16(offset + 30);
    const auto comment_length = zip.u16(offset + 32);
    if (!name_length || !extra_length || !comment_length) return failure(invalid_zip);
    if (!zip.holds(offset + central_header_size, *name_length)) return failure(invalid_filename);
    if (zip.slice(offset + central_header_size, *name_length) == name) return offset;
    offset += central_header_size + *name_length + *extra_length + *comment_length;
  }
  return std::nullopt;
}

// The data of a deflated entry: at most `declared + 1` bytes, so an entry
// that claims less than it holds is never inflated in full. A stream that
// ends before its end marker gives what it held, which the length check then
// refuses.
std::expected<std::string, std::string> inflate_entry(std::string_view compressed, std::size_t declared) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return failure(stream.msg ? stream.msg : "inflater unavailable");
  const std::size_t cap = declared + 1;
  // Grow as the output comes: a small entry that claims a large size costs
  // only what it really holds.
  std::string output(std::min(cap, std::max<std::size_t>(compressed.size() * 4, 1 << 16)), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::size_t produced = 0;
  int status = Z_OK;
  while (status == Z_OK && produced < cap) {
    if (produced == output.size()) output.resize(std::min(cap, output.size() * 2));
    // At most the entry limit plus one: it fits the inflater's counter.
    const std::size_t room = output.size() - produced;
    stream.next_out = reinterpret_cast<Bytef*>(output.data() + produced);
    stream.avail_out = static_cast<uInt>(room);
    status = inflate(&stream, Z_NO_FLUSH);
    produced += room - stream.avail_out;
  }
  const std::string message = stream.msg ? stream.msg : "corrupt deflate stream";
  inflateEnd(&stream);
  if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return std::unexpected(message);
  output.resize(produced);
  return output;
}

// The named entry's bytes, given its central header.
std::expected<std::string, std::string> extract(const Fields& zip, std::size_t header) {
  const auto method = zip.u16(header + 10);
  const auto crc = zip.u32(header + 16);
  const auto compressed_size = zip.u32(header + 20);
  const auto size = zip.u32(header + 24);
  const auto local_offset = zip.u32(header + 42);
  if (!method || !crc || !compressed_size || !size || !local_offset) return failure(invalid_zip);
  if (*size > zip_entry_limit) return failure(section_too_large);
  const auto local_name_length = zip.u16(std::size_t{*local_offset} + 26);
  const auto local_extra_length = zip.u16(std::size_t{*local_offset} + 28);
  if (!local_name_length || !local_extra_length) return failure(invalid_zip);
  const std::size_t data = std::size_t{*local_offset} + local_header_size + *local_name_length + *local_extra_length;
  if (!zip.holds(data, *compressed_size)) return failure(truncated_container);
  const std::string_view stored = zip.slice(data, *compressed_size);

  std::string output;
  if (*method == method_stored) {
    // A stored entry whose sizes disagree fails the length check: no copy needed.
    if (*compressed_size != *size) return failure(checksum_mismatch);
    output.assign(stored);
  } else if (*method == method_deflate) {
    auto inflated = inflate_entry(stored, *size);
    if (!inflated) return std::unexpected(inflated.error());
    output = std::move(*inflated);
  } else {
    return failure(unsupported_compression);
  }
  if (output.size() != *size) return failure(checksum_mismatch);
  if (crc32_z(0, reinterpret_cast<const Bytef*>(output.data()), output.size()) != *crc) return failure(checksum_mismatch);
  return output;
}

}  // namespace

Entry read_zip_entry(std::string_view container, std::string_view name) {
  const Fields zip(container);
  auto end_record = find_end_record(zip);
  if (!end_record) return std::unexpected(end_record.error());
  const auto directory = zip.u32(*end_record + 16);
  const auto count = zip.u16(*end_record + 10);
  if (!directory || !count) return failure(invalid_zip);
  if (*count == 0) return std::nullopt;

  auto header = find_central_header(zip, *directory, *count, name);
  if (!header) return std::unexpected(header.error());
  if (!*header) return std::nullopt;
  auto bytes = extract(zip, **header);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto bad = text::validate_utf8(*bytes)) return std::unexpected(errors::utf8_error_text(*bad));
  return std::optional<std::string>(std::move(*bytes));
}

}  // namespace penwick::publish
