// Fuzzes the Birth store's readers on any bytes taken as a resource fork: the lookup of the eight
// pictures and the caption list, the decoder on whatever they point to (and on the input itself),
// and the caption walk. Every answer must stay inside the image and every decoded picture be whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "present/birth/bs_store.h"

namespace {

void birth_store_check(bool ok) {
  if (!ok) std::abort();
}

void decode(const uint8_t* bytes, uint32_t size, uint8_t base) {
  BirthPicture p;
  const int32_t r = bs_decode_picture(bytes, size, base, &p);
  birth_store_check(r >= 0 && r <= 7);
  if (r != 0) {
    birth_store_check(p.pixels == nullptr && bs_decode_reason(r) != nullptr);
    return;
  }
  birth_store_check(p.pixels != nullptr && p.pixels_size == uint32_t{p.width} * p.height + 5);
  birth_store_check(p.colours >= 1 && p.colours <= 256 && p.code_size <= 10 && p.base == base);
  volatile uint8_t sum = 0;
  for (uint32_t i = 0; i < p.pixels_size; ++i) sum = static_cast<uint8_t>(sum + p.pixels[i]);
  uint8_t entries[1024];
  bs_picture_palette(&p, base & 1, entries);
  for (uint32_t i = 236; i < 256; ++i) birth_store_check(std::memcmp(entries + 4 * i, "\0\0\0\0", 4) == 0);
  bs_free_picture(&p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const auto length = static_cast<uint32_t>(size);
  const uint8_t base = size > 8 ? data[8] : 0;
  for (int16_t id = kBirthFirstPicture; id < kBirthFirstPicture + kBirthPictureCount; ++id) {
    uint32_t at = 0, n = 0;
    const int32_t found = bs_find_resource(data, length, "QrPc", id, &at, &n);
    birth_store_check(found >= -1 && found <= 1);
    if (found != 1) continue;
    birth_store_check(at <= length && n <= length - at);
    decode(data + at, n, base);
  }
  uint32_t at = 0, n = 0;
  if (bs_find_resource(data, length, "STR#", kBirthCaptionList, &at, &n) == 1) {
    birth_store_check(at <= length && n <= length - at);
    uint8_t buffer[256];
    for (int32_t k = -1; k <= 46; ++k) {
      int32_t got = -1;
      const int32_t r = bs_caption_walk(data + at, n, k, buffer, &got);
      birth_store_check((r == 0 || r == -1) && got >= 0 && got <= 255 && (r == 0 || got == 0));
    }
  }
  decode(data, length, base);
  uint8_t buffer[256];
  int32_t got = 0;
  bs_caption_walk(data, length, size > 0 ? data[0] % 64 : 1, buffer, &got);
  return 0;
}
