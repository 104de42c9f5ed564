#include "folder_tidy/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>

#include "platform/file_system.hpp"

namespace penwick::folder_tidy {
namespace {

constexpr int fastest_level = 1;
// 15 bits of window, plus 16: zlib writes the gzip wrapper and its CRC-32.
constexpr int gzip_window_bits = 15 + 16;
constexpr int default_memory_level = 8;
constexpr int unknown_operating_system = 255;

// The gzip header and trailer around a deflate stream, with no optional
// fields in the header.
constexpr std::uint64_t gzip_wrapper_bytes = 18;
// The size of each piece read from a backup and of each piece unpacked.
constexpr std::size_t unpack_piece_bytes = 64 * 1024;

// zlib counts in 32-bit units; larger inputs and outputs go in slices.
constexpr std::size_t largest_slice = std::numeric_limits<uInt>::max();

std::unexpected<std::string> zlib_failure(int status) {
  return std::unexpected(std::string(gzip_failure_prefix) + zError(status));
}

// End the streams on every way out.
struct DeflateEnd {
  z_stream& stream;
  ~DeflateEnd() { deflateEnd(&stream); }
};
struct InflateEnd {
  z_stream& stream;
  ~InflateEnd() { inflateEnd(&stream); }
};

// Before each call of zlib: the next slice of `pending` once zlib has used up
// the last, and room at the end of `out`, which grows when it is full.
void prepare_round(z_stream& stream, std::string_view& pending, std::string& out) {
  if (stream.avail_in == 0 && !pending.empty()) {
    const std::size_t slice = std::min(pending.size(), largest_slice);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pending.data()));
    stream.avail_in = static_cast<uInt>(slice);
    pending.remove_prefix(slice);
  }
  if (stream.total_out == out.size()) out.resize(out.size() + out.size() / 2 + 64);
  stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
  stream.avail_out = static_cast<uInt>(std::min(out.size() - stream.total_out, largest_slice));
}

}  // namespace

std::expected<std::string, std::string> gzip_bytes(std::string_view bytes) {
  z_stream stream{};
  int status =
      deflateInit2(&stream, fastest_level, Z_DEFLATED, gzip_window_bits, default_memory_level, Z_DEFAULT_STRATEGY);
  if (status != Z_OK) return zlib_failure(status);
  DeflateEnd end{stream};

  // Without a header of our own zlib writes its build's operating system;
  // the zeroed record leaves time and every optional field out.
  gz_header header{};
  header.os = unknown_operating_system;
  status = deflateSetHeader(&stream, &header);
  assert(status == Z_OK);

  std::string out(deflateBound(&stream, bytes.size()), '\0');
  std::string_view pending = bytes;
  do {
    prepare_round(stream, pending, out);
    status = deflate(&stream, pending.empty() ? Z_FINISH : Z_NO_FLUSH);
    // Z_BUF_ERROR only means no progress was possible this round.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return zlib_failure(status);
  } while (status != Z_STREAM_END);
  out.resize(stream.total_out);
  return out;
}

std::expected<void, std::string> gunzip_file(const std::filesystem::path& path, std::uint64_t most_bytes,
                                             const files::ByteSink& consume) {
  z_stream stream{};
  int status = inflateInit2(&stream, gzip_window_bits);
  if (status != Z_OK) return zlib_failure(status);
  InflateEnd end{stream};

  // No stream of `most_bytes` is ever larger than this, even stored.
  const std::uint64_t most_input = compressBound(static_cast<uLong>(std::min<std::uint64_t>(
                                       most_bytes, std::numeric_limits<uLong>::max() / 2))) +
                                   gzip_wrapper_bytes;
  std::uint64_t read_bytes = 0;
  std::uint64_t unpacked = 0;
  std::expected<void, std::string> outcome;
  std::array<char, unpack_piece_bytes> piece;
  const auto take_chunk = [&](std::string_view chunk) {
    read_bytes += chunk.size();
    // Input after the stream's end, or more than any stream allowed here.
    if (status == Z_STREAM_END || read_bytes > most_input) {
      outcome = zlib_failure(Z_DATA_ERROR);
      return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    stream.avail_in = static_cast<uInt>(chunk.size());
    while (stream.avail_in > 0 && status != Z_STREAM_END) {
      stream.next_out = reinterpret_cast<Bytef*>(piece.data());
      stream.avail_out = static_cast<uInt>(piece.size());
      status = inflate(&stream, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) {
        outcome = zlib_failure(status == Z_BUF_ERROR ? Z_DATA_ERROR : status);
        return false;
      }
      const std::size_t produced = piece.size() - stream.avail_out;
      unpacked += produced;
      if (unpacked > most_bytes) {
        outcome = zlib_failure(Z_DATA_ERROR);
        return false;
      }
      if (produced > 0) outcome = consume(std::string_view(piece.data(), produced));
      if (!outcome) return false;
    }
    if (status == Z_STREAM_END && stream.avail_in > 0) {
      outcome = zlib_failure(Z_DATA_ERROR);
      return false;
    }
    return true;
  };
  auto read = platform::read_file_in_chunks(path, unpack_piece_bytes, take_chunk);
  if (!read) return read;
  if (!outcome) return outcome;
  // The file ended inside the stream.
  if (status != Z_STREAM_END) return zlib_failure(Z_DATA_ERROR);
  return {};
}

}  // namespace penwick::folder_tidy
