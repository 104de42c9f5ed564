#include "folder_tidy/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <limits>

namespace penwick::folder_tidy {
namespace {

constexpr int fastest_level = 1;
// 15 bits of window, plus 16: zlib writes the gzip wrapper and its CRC-32.
constexpr int gzip_window_bits = 15 + 16;
constexpr int default_memory_level = 8;
constexpr int unknown_operating_system = 255;

// zlib counts in 32-bit units; larger inputs and outputs go in slices.
constexpr std::size_t largest_slice = std::numeric_limits<uInt>::max();

std::unexpected<std::string> zlib_failure(int status) {
  return std::unexpected("gzip: " + std::string(zError(status)));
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

std::expected<std::string, std::string> gunzip_bytes(std::string_view compressed) {
  z_stream stream{};
  int status = inflateInit2(&stream, gzip_window_bits);
  if (status != Z_OK) return zlib_failure(status);
  InflateEnd end{stream};

  std::string out(compressed.size() * 4 + 64, '\0');
  std::string_view pending = compressed;
  do {
    prepare_round(stream, pending, out);
    status = inflate(&stream, Z_NO_FLUSH);
    // With room for output, no progress means the input ran out: a cut stream.
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && pending.empty()) return zlib_failure(Z_DATA_ERROR);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return zlib_failure(status);
  } while (status != Z_STREAM_END);
  if (stream.avail_in != 0 || !pending.empty()) return zlib_failure(Z_DATA_ERROR);
  out.resize(stream.total_out);
  return out;
}

}  // namespace penwick::folder_tidy
