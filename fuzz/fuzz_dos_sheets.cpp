// Fuzzes the style sheets' cut with a decoded picture of any bytes: the first byte chooses the
// source it stands for (0-4), the rest is the PIC file; the other sources are fixed 320 x 200
// pictures and a 13 x 14 torch. Every build answers 0 or 9, and every cut piece lies in its set's
// pixel buffer.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_style_sheets.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_picture.h"
#include "host/host_api.h"

namespace {

void dos_sheets_check(bool ok) {
  if (!ok) std::abort();
}

void check_set(const DosStyleSheetSet* set) {
  if (!set) return;
  for (const DosPiece* piece : set->slots) {
    if (!piece) continue;
    const uint64_t bytes = uint64_t{piece->width} * piece->height;
    dos_sheets_check(piece->pixels >= set->pixels && piece->pixels + bytes <= set->pixels + set->pixel_total);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static uint8_t* decoded = static_cast<uint8_t*>(host_calloc(kDosPictureBufferSize));
  static uint8_t* screen = [] {
    auto* p = static_cast<uint8_t*>(host_calloc(kDosPictureBufferSize));
    for (int32_t i = 0; i < 64000; ++i) p[i] = static_cast<uint8_t>(1 + (7 * (i % 320) + 13 * (i / 320)) % 100);
    return p;
  }();
  static uint8_t torch_pixels[13 * 14] = {1, 2, 3, 4};
  static std::unique_ptr<DosEngine> engine = [] {
    auto e = std::make_unique<DosEngine>();
    dos_engine_init(e.get(), 0);
    return e;
  }();
  DosPicture pictures[kDosSheetSources]{};
  for (int32_t s = 0; s < kDosSheetSources; ++s) {
    pictures[s].width = s == 4 ? 13 : 320;
    pictures[s].height = s == 4 ? 14 : 200;
    pictures[s].pixels = s == 4 ? torch_pixels : screen;
  }
  DosPicture fuzzed;
  if (dos_pic_decode(data + 1, size - 1, &fuzzed, decoded) != 0) return 0;
  pictures[data[0] % kDosSheetSources] = fuzzed;
  const DosPicture* sources[kDosSheetSources] = {&pictures[0], &pictures[1], &pictures[2], &pictures[3], &pictures[4]};
  const uint16_t main_colours[8] = {15, 7, 4, 9, 5, 6, 14, 12}, second_colours[8] = {1, 8, 3, 13, 11, 2, 6, 5};
  int32_t failing = 0;
  const int32_t vga = dos_style_sheets_build_vga(engine.get(), sources, main_colours, second_colours, &failing);
  dos_sheets_check(vga == 0 || (vga == 9 && failing >= 0 && failing < kDosVgaSheetRows));
  DosBinding binding{};
  for (int32_t s = 0; s < kDosSheetSources; ++s) binding.pictures[s] = sources[s];
  const int32_t ega = dos_style_sheets_build_ega(engine.get(), &binding, main_colours, second_colours, &failing);
  dos_sheets_check(ega == 0 || (ega == 9 && failing >= 0 && failing < kDosEgaSheetRows));
  check_set(dos_style_sheets_vga(engine.get()));
  check_set(dos_style_sheets_ega(engine.get()));
  dos_style_sheets_reset(engine.get());
  return 0;
}
