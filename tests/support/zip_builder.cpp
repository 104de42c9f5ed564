/*
 * Builds ZIP archives byte by byte for the reader tests. Each entry is written as a local header
 * followed by its data, stored or raw-deflated, while a matching central header grows in a
 * separate string. The directory and the end record are appended after the last entry. Central
 * header offsets are first taken relative to that string and are shifted once the directory's
 * start is known. A declared CRC, size or method in a ZipEntry replaces the computed value in both
 * headers, while the compressed size is always the count of bytes actually stored.
 */
#include "support/zip_builder.hpp"

#include <zlib.h>

#include <stdexcept>

namespace penwick::testing {
namespace {

// Low byte first: 0x1234 appends 0x34, then 0x12.
void append_u16(std::string& bytes, std::uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

// Low half first, so 0x04034B50 is written as bytes 50 4B 03 04.
void append_u32(std::string& bytes, std::uint32_t value) {
  append_u16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
  append_u16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// `data` repeated `times` as one raw deflate stream.
std::string raw_deflate(std::string_view data, std::size_t times = 1) {
  z_stream stream{};
  // Level 1 for speed; negative window bits make zlib write raw deflate with no zlib header or
  // trailer, which is what ZIP method 8 holds.
  if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out;
  // The 64 KiB output buffer is drained into `out` after every deflate call.
  char buffer[1 << 16];
  for (std::size_t round = 0; round < times; ++round) {
    // Only the last round finishes the stream; earlier rounds feed the same input again, so the
    // repeated content never exists whole in memory.
    const int flush = round + 1 == times ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    // Keep calling while the buffer came back full (more output is pending), and on the final
    // round until zlib reports the stream's end.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      status = deflate(&stream, flush);
      // Z_STREAM_ERROR is the only status treated as a failure.
      if (status == Z_STREAM_ERROR) throw std::runtime_error("deflate");
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  }
  deflateEnd(&stream);
  return out;
}

}  // namespace

ZipEntry repeated_entry(std::string name, std::string_view chunk, std::size_t times) {
  // crc32_z continues from the CRC passed in, so chaining the rounds from 0 gives the CRC of the
  // whole repeated content.
  std::uint32_t crc = 0;
  for (std::size_t round = 0; round < times; ++round) {
    crc = static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size()));
  }
  // The data is already deflated, so `deflate` is false and build_zip stores it as given, while
  // method 8 is declared; the size is the full content, e.g. a 3-byte chunk 4 times gives 12.
  return {std::move(name), raw_deflate(chunk, times), false, static_cast<std::uint32_t>(chunk.size() * times), crc,
          std::uint16_t{8}};
}

// Overwrites in place; offset + 1 must lie inside `bytes`.
void put_u16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  put_u16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  put_u16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

BuiltZip build_zip(const std::vector<ZipEntry>& entries, std::string_view comment) {
  BuiltZip zip;
  std::string directory;
  std::vector<std::size_t> directory_offsets;
  for (const ZipEntry& entry : entries) {
    // A deflated copy is made only for deflated entries; stored entries are viewed straight from
    // entry.data.
    const std::string deflated = entry.deflate ? raw_deflate(entry.data) : std::string();
    const std::string_view stored = entry.deflate ? std::string_view(deflated) : std::string_view(entry.data);
    // The CRC is taken over the uncompressed data unless the entry declares one.
    const auto crc = entry.declared_crc.value_or(
        static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(entry.data.data()), entry.data.size())));
    const auto size = entry.declared_size.value_or(static_cast<std::uint32_t>(entry.data.size()));
    // Method 8 is deflate and 0 is stored, matching how the data was written.
    const auto method = entry.declared_method.value_or(entry.deflate ? 8 : 0);
    // A name longer than 65,535 bytes would wrap in this 16-bit field.
    const auto name_length = static_cast<std::uint16_t>(entry.name.size());

    // The offset is recorded before the header is written, so it points at the signature.
    zip.local_headers.push_back(zip.bytes.size());
    append_u32(zip.bytes, 0x04034B50);
    // Version needed 2.0, then zero flags: with bit 3 clear no data descriptor follows the data.
    append_u16(zip.bytes, 20);
    append_u16(zip.bytes, 0);
    append_u16(zip.bytes, method);
    append_u32(zip.bytes, 0);  // time and date
    append_u32(zip.bytes, crc);
    // The compressed size is the count of bytes stored, even when the other fields lie.
    append_u32(zip.bytes, static_cast<std::uint32_t>(stored.size()));
    append_u32(zip.bytes, size);
    append_u16(zip.bytes, name_length);
    append_u16(zip.bytes, 0);
    zip.bytes += entry.name;
    // The data follows the name directly, since the extra field length above is 0.
    zip.bytes += stored;

    // Relative to the directory string; made absolute once directory_start is known.
    directory_offsets.push_back(directory.size());
    append_u32(directory, 0x02014B50);
    // Version made by and version needed to extract, both 2.0.
    append_u16(directory, 20);
    append_u16(directory, 20);
    append_u16(directory, 0);
    append_u16(directory, method);
    append_u32(directory, 0);
    append_u32(directory, crc);
    append_u32(directory, static_cast<std::uint32_t>(stored.size()));
    append_u32(directory, size);
    append_u16(directory, name_length);
    append_u16(directory, 0);  // extra
    append_u16(directory, 0);  // comment
    append_u16(directory, 0);  // disk
    append_u16(directory, 0);  // internal attributes
    append_u32(directory, 0);  // external attributes
    // Points this central header back at the entry's local header.
    append_u32(directory, static_cast<std::uint32_t>(zip.local_headers.back()));
    directory += entry.name;
  }
  const std::size_t directory_start = zip.bytes.size();
  // Each central header's absolute offset is its place in the directory plus the directory's
  // start.
  for (const std::size_t offset : directory_offsets) zip.central_headers.push_back(directory_start + offset);
  zip.bytes += directory;
  // Recorded before the signature, so tests can patch the end record's fields at fixed distances
  // from it.
  zip.end_record = zip.bytes.size();
  append_u32(zip.bytes, 0x06054B50);
  // The number of this disk and of the directory's disk, both 0, in one 32-bit write.
  append_u32(zip.bytes, 0);  // disk numbers
  // Entries on this disk and in total; the same count, since the archive is a single disk.
  append_u16(zip.bytes, static_cast<std::uint16_t>(entries.size()));
  append_u16(zip.bytes, static_cast<std::uint16_t>(entries.size()));
  append_u32(zip.bytes, static_cast<std::uint32_t>(directory.size()));
  append_u32(zip.bytes, static_cast<std::uint32_t>(directory_start));
  // The comment's length, then its bytes, end the archive.
  append_u16(zip.bytes, static_cast<std::uint16_t>(comment.size()));
  zip.bytes += comment;
  return zip;
}

std::string word_container(std::string_view body, std::optional<std::string_view> styles, bool deflate) {
  // The main namespace declaration, shared by the document and the styles part.
  const std::string w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
  // The prefixes a text box in a Word document uses, declared where Word
  // declares them.
  const std::string drawing_prefixes =
      R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
      R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
      R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
      R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
      R"( xmlns:v="urn:schemas-microsoft-com:vml")"
      R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";
  // The document part starts with an XML declaration and a newline, then the document element with
  // every prefix declared.
  std::vector<ZipEntry> entries{
      {"word/document.xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       "\n<w:document " + w + drawing_prefixes + "><w:body>" + std::string(body) + "</w:body></w:document>",
       deflate}};
  // The styles part declares only the main prefix.
  if (styles) {
    entries.push_back({"word/styles.xml", "<w:styles " + w + ">" + std::string(*styles) + "</w:styles>", deflate});
  }
  // Only the bytes are answered; the layout offsets are dropped.
  return build_zip(entries).bytes;
}

}  // namespace penwick::testing
