// Fuzzes the family-name reader of font files and collections with arbitrary data and capacities:
// a name it gives is terminated inside the capacity and not empty, and it reads nothing outside
// the data. The first byte is the capacity in UTF-16 units; the rest is the font.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/host_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t capacity = data[0] % 80;
  // A copy of exactly the font's bytes, so that the sanitizer sees any read past its end.
  const std::vector<uint8_t> font(data + 1, data + size);
  std::vector<char16_t> out(capacity + 1, u'\xFFFF');
  const int32_t found = nw_font_family(font.data(), font.size(), out.data(), capacity);
  if (found != 0) {
    bool terminated = false;
    for (int32_t i = 0; i < capacity && !terminated; ++i) terminated = out[i] == 0;
    if (found != 1 || out[0] == 0 || !terminated) std::abort();
  }
  if (out[capacity] != u'\xFFFF') std::abort();  // nothing written past the capacity
  nw_font_fingerprint(font.data(), font.size());
  return 0;
}
