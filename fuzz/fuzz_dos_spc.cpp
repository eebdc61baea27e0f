// Fuzzes the PC-98 sprite sheets: a sheet that dos_pc98_sheet_parse accepts has every frame drawn
// into a clipped buffer (placed by the input's first 8 bytes), which must never read past the data
// nor write outside the clip; a refused sheet must give no frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dos/draw/dos_sheet.h"

namespace {

void dos_spc_check(bool ok) {
  if (!ok) std::abort();
}

int16_t word_at(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const int32_t x = word_at(data), y = word_at(data + 2);
  const int32_t clip_w = data[4] % 97, clip_h = data[6] % 61;
  // The sheet in a block of its own size, so a read past its end is seen.
  std::vector<uint8_t> sheet_bytes(data + 8, data + size);
  DosSpriteSheet sheet{};
  const int32_t result = dos_pc98_sheet_parse(sheet_bytes.data(), static_cast<uint32_t>(sheet_bytes.size()), &sheet);
  dos_spc_check(result == kDosSheetSound || result == kDosSheetShort || result == kDosSheetEmpty);
  dos_spc_check((result == kDosSheetSound) == (sheet.parsed == 1));
  // A margin of a guard byte around the clip: the pitch is wider than the clip and rows below it exist.
  const int32_t pitch = clip_w + 3;
  std::vector<uint8_t> buffer(static_cast<size_t>(pitch) * (clip_h + 2), 0xEE);
  const int32_t frames = sheet.count < 300 ? sheet.count + 1 : 300;
  for (int32_t n = 0; n < frames; ++n) {
    int32_t w = -1, h = -1;
    dos_pc98_frame_size(&sheet, n, &w, &h);
    dos_spc_check(result == kDosSheetSound && n < sheet.count ? w > 0 && h > 0 : w == 0 && h == 0);
    dos_pc98_draw_frame(&sheet, n, buffer.data(), pitch, clip_w, clip_h, x, y);
  }
  for (int32_t row = 0; row < clip_h + 2; ++row)
    for (int32_t c = 0; c < pitch; ++c) {
      const uint8_t v = buffer[static_cast<size_t>(row) * pitch + c];
      dos_spc_check(row < clip_h && c < clip_w ? (v == 0xEE || (v >= 1 && v <= 15)) : v == 0xEE);
    }
  return 0;
}
