// UTF-16 units back to code page 1252 as the system converts them without best fit: the five
// bytes the code page leaves undefined still round-trip to the control units of the same value.
#include "host/host_cp1252.h"

namespace {
// The units of bytes 0x80-0x9F.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

int32_t host_char_to_cp1252(uint32_t unit) {
  if (unit == 0 || unit > 0xFFFF) return -1;
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<int32_t>(unit);
  for (int32_t i = 0; i < 32; ++i) {
    if (kHigh[i] == unit) return 0x80 + i;
  }
  return -1;
}
