// The PNG writer: one IHDR, one IDAT and IEND, 8-bit RGB or RGBA rows under the Sub filter
// (which turns the flat areas of the game's pictures into runs of zeros for the compressor).
#include <cstring>

#include "formats/inflate.h"
#include "formats/png_write.h"
#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint64_t kMaxBytes = 0x7FFFFFFF;

uint8_t* put_u32(uint8_t* p, uint32_t v) {
  store_be32(p, v);
  return p + 4;
}

}  // namespace

uint8_t* png_write_chunk(uint8_t* position, const char type[4], const uint8_t* data, uint32_t length) {
  uint8_t* p = put_u32(position, length);
  uint8_t* type_at = p;
  std::memcpy(p, type, 4);
  p += 4;
  if (length > 0) std::memcpy(p, data, length);
  p += length;
  return put_u32(p, crc32_update(0, type_at, uint64_t{length} + 4));
}

uint8_t* png_encode(const uint32_t* pixels, int32_t width, int32_t height, bool alpha, uint64_t* size_out) {
  *size_out = 0;
  if (width <= 0 || height <= 0) return nullptr;
  const uint32_t b = alpha ? 4 : 3;
  if (kMaxBytes / b / static_cast<uint32_t>(height) < static_cast<uint32_t>(width)) return nullptr;

  const uint64_t row_bytes = uint64_t{b} * static_cast<uint64_t>(width) + 1;
  const uint64_t raw_size = row_bytes * static_cast<uint64_t>(height);
  auto* raw = static_cast<uint8_t*>(host_calloc(raw_size));
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = raw + static_cast<uint64_t>(y) * row_bytes;
    const uint32_t* row = pixels + static_cast<uint64_t>(y) * static_cast<uint64_t>(width);
    *out++ = 1;  // Sub
    uint32_t left = 0;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t v = row[x];
      out[0] = static_cast<uint8_t>((v >> 16) - (left >> 16));
      out[1] = static_cast<uint8_t>((v >> 8) - (left >> 8));
      out[2] = static_cast<uint8_t>(v - left);
      if (alpha) out[3] = static_cast<uint8_t>((v >> 24) - (left >> 24));
      out += b;
      left = v;
    }
  }
  uint64_t stream_size = 0;
  uint8_t* stream = deflate_fixed(raw, raw_size, &stream_size);
  host_free(raw);
  if (stream_size > kMaxBytes) {
    host_free(stream);
    return nullptr;
  }

  const uint64_t total = stream_size + 57;
  auto* file = static_cast<uint8_t*>(host_calloc(total));
  std::memcpy(file, kSignature, 8);
  uint8_t header[13];
  put_u32(header, static_cast<uint32_t>(width));
  put_u32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;                // bit depth
  header[9] = alpha ? 6 : 2;    // RGBA or RGB
  header[10] = 0;               // compression
  header[11] = 0;               // filter method
  header[12] = 0;               // no interlace
  uint8_t* p = png_write_chunk(file + 8, "IHDR", header, 13);
  p = png_write_chunk(p, "IDAT", stream, static_cast<uint32_t>(stream_size));
  png_write_chunk(p, "IEND", nullptr, 0);
  host_free(stream);
  *size_out = total;
  return file;
}
