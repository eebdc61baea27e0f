// Fuzzes the reader of the native_panels settings text: input bytes are taken as UTF-16 units (two
// bytes each, little-endian) and ended with a zero. A text the reader takes must hold values within
// their ranges, be written back by the writer and read again to the same placements; a refused text
// must leave the placements untouched.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/native/nw_panels.h"

namespace {

void native_panels_check(bool ok) {
  if (!ok) std::abort();
}

bool in_range(const NwPanelPlace& p) {
  if (!p.set) return p.x == 0 && p.y == 0 && p.right_anchored == 0 && p.bottom_anchored == 0;
  return p.x >= -99999 && p.x <= 99999 && p.y >= -99999 && p.y <= 99999 && (p.right_anchored | 1) == 1 &&
         (p.bottom_anchored | 1) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char16_t> text(size / 2 + 1, 0);
  for (size_t i = 0; i + 1 < size; i += 2) text[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  NwPanelPlace got[2] = {{1, 7, 7, 1, 0}, {0, 0, 0, 0, 0}};
  const NwPanelPlace before[2] = {got[0], got[1]};
  if (!nw_panels_parse(text.data(), got)) {
    native_panels_check(std::memcmp(got, before, sizeof got) == 0);
    return 0;
  }
  native_panels_check(in_range(got[0]) && in_range(got[1]));
  char16_t written[64];
  const int32_t any = nw_panels_format(got, written, 64);
  native_panels_check(any == ((got[0].set || got[1].set) ? 1 : 0));
  if (!any) return 0;
  NwPanelPlace again[2];
  native_panels_check(nw_panels_parse(written, again) == 1);
  native_panels_check(std::memcmp(again, got, sizeof got) == 0);
  return 0;
}
