// Layout: per entry a local header, its name and its deflated bytes; then
// the central directory (one record per entry) and the end record. Numbers
// are little-endian.
#include "publish/zip_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>

#include "errors/errors.hpp"

namespace penwick::publish {
namespace {

constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint16_t version = 20;
constexpr std::uint16_t deflated = 8;
constexpr std::uint16_t first_of_1980 = 33;
constexpr int fastest = 1;
constexpr int raw_window = -15;  // negative: no zlib header or trailer
constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();

void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint64_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The 26 bytes that the local header and the central record share.
struct EntryFields {
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t size = 0;
  std::uint16_t name_length = 0;
};

void put_shared(std::string& out, const EntryFields& fields) {
  put16(out, version);
  put16(out, 0);  // flags
  put16(out, deflated);
  put16(out, 0);  // time
  put16(out, first_of_1980);
  put32(out, fields.crc);
  put32(out, fields.compressed);
  put32(out, fields.size);
  put16(out, fields.name_length);
  put16(out, 0);  // extra
}

std::string compressor_error(int result) { return errors::io_error_text(result == Z_MEM_ERROR ? ENOMEM : EIO); }

// Appends the raw deflate stream of `bytes` to `out` and answers its length.
// The stream goes through a scratch buffer that is never cleared, so only
// the bytes written touch memory; zlib counts in 32 bits, so both sides go
// in pieces of at most 1 GiB.
std::expected<std::uint64_t, std::string> append_deflated(std::string& out, std::string_view bytes) {
  constexpr std::size_t piece = std::size_t{1} << 30;
  z_stream stream{};
  if (const int result = deflateInit2(&stream, fastest, Z_DEFLATED, raw_window, 8, Z_DEFAULT_STRATEGY);
      result != Z_OK) {
    return std::unexpected(compressor_error(result));
  }
  const std::size_t bound = deflateBound(&stream, static_cast<uLong>(bytes.size()));
  const auto scratch = std::make_unique_for_overwrite<char[]>(bound);
  std::size_t consumed = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    if (stream.avail_in == 0) {
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + consumed));
      stream.avail_in = static_cast<uInt>(std::min(piece, bytes.size() - consumed));
      consumed += stream.avail_in;
    }
    stream.next_out = reinterpret_cast<Bytef*>(scratch.get() + stream.total_out);
    stream.avail_out = static_cast<uInt>(std::min(piece, bound - stream.total_out));
    result = deflate(&stream, consumed == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
  }
  const std::uint64_t length = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::unexpected(compressor_error(result));
  out.append(scratch.get(), length);
  return length;
}

}  // namespace

std::expected<std::string, std::string> write_zip(std::span<const ZipEntry> entries) {
  std::string archive;
  std::string directory;
  for (const ZipEntry& entry : entries) {
    // Checked before anything is compressed: zlib takes at most 4 GiB at once.
    if (entry.bytes.size() > largest || archive.size() > largest) return std::unexpected(std::string(package_too_large));
    const std::uint64_t offset = archive.size();
    EntryFields fields{static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                                                          entry.bytes.size())),
                       0, entry.bytes.size(), static_cast<std::uint16_t>(entry.name.size())};
    put32(archive, local_signature);
    const std::size_t shared_at = archive.size();
    put_shared(archive, fields);
    archive += entry.name;
    auto compressed = append_deflated(archive, entry.bytes);
    if (!compressed) return std::unexpected(compressed.error());
    if (*compressed > largest) return std::unexpected(std::string(package_too_large));
    fields.compressed = *compressed;
    std::string shared;
    put_shared(shared, fields);
    archive.replace(shared_at, shared.size(), shared);

    put32(directory, central_signature);
    put16(directory, version);  // made by
    directory += shared;
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += entry.name;
  }
  const std::uint64_t directory_offset = archive.size();
  if (directory_offset > largest || directory.size() > largest) return std::unexpected(std::string(package_too_large));
  archive += directory;
  put32(archive, end_signature);
  put16(archive, 0);  // this disk
  put16(archive, 0);  // disk of the directory
  put16(archive, static_cast<std::uint16_t>(entries.size()));
  put16(archive, static_cast<std::uint16_t>(entries.size()));
  put32(archive, directory.size());
  put32(archive, directory_offset);
  put16(archive, 0);  // comment
  return archive;
}

}  // namespace penwick::publish
