// Fuzzes the PNG readers with any bytes (and again with every chunk's CRC made right, so that
// mutations reach past the CRC check), and the writer's compressor by round trip: the input
// deflated by deflate_fixed must inflate back to itself, and a decoded image re-encoded by
// png_encode must decode to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/inflate.h"
#include "formats/png_read.h"
#include "formats/png_write.h"
#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

void png_check(bool ok) {
  if (!ok) std::abort();
}

void round_trip_stream(const uint8_t* data, size_t size) {
  uint64_t n = 0;
  uint8_t* z = deflate_fixed(data, size, &n);
  png_check(n >= 6 && z[0] == 0x78 && z[1] == 0x01);
  auto* back = static_cast<uint8_t*>(host_calloc(size));
  uint64_t used = 0;
  png_check(inflate_buffer64(z + 2, n - 2, back, size, &used) == kInflateOk);
  png_check(std::memcmp(back, data, size) == 0);
  png_check(used + 4 == n - 2);
  png_check(adler32(data, size) == load_be32(z + n - 4));
  host_free(back);
  host_free(z);
}

void round_trip_image(const PngImage& image) {
  uint64_t n = 0;
  uint8_t* file = png_encode(image.pixels, image.width, image.height, true, &n);
  png_check(file != nullptr);
  PngImage again;
  png_check(png_read(file, n, &again, nullptr, 0, uint64_t{1} << 22) == 0);
  png_check(again.width == image.width && again.height == image.height);
  png_check(std::memcmp(again.pixels, image.pixels, uint64_t{4} * image.width * image.height) == 0);
  png_free(&again);
  host_free(file);
}

void read_both(const uint8_t* data, size_t size) {
  PngImage image;
  char msg[128];
  if (png_read(data, size, &image, msg, sizeof msg, uint64_t{1} << 22) == 0) {
    png_check(image.width > 0 && image.height > 0 && image.pixels != nullptr);
    round_trip_image(image);
    png_free(&image);
  } else {
    png_check(image.pixels == nullptr && msg[0] != '\0');
  }
  if (size <= 0xFFFFFFFFu && png_read_indexed(data, static_cast<uint32_t>(size), 1024, &image, msg, sizeof msg) == 0) {
    png_check(image.width <= 1024 && image.height <= 1024);
    png_free(&image);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read_both(data, size);
  if (size > 8) {
    auto* fixed = static_cast<uint8_t*>(host_calloc(size));
    std::memcpy(fixed, data, size);
    for (size_t pos = 8; size - pos >= 12;) {
      const uint32_t length = load_be32(fixed + pos);
      if (length > size - pos - 12) break;
      const uint32_t crc = crc32_update(0, fixed + pos + 4, uint64_t{length} + 4);
      store_be32(fixed + pos + 8 + length, crc);
      pos += uint64_t{length} + 12;
    }
    read_both(fixed, size);
    host_free(fixed);
  }
  round_trip_stream(data, size);
  return 0;
}
