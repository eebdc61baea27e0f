// Fuzzes the window layers' two readers of outside input: the chrome PNG that becomes the menu
// skin's pattern (first byte even) and the skin pattern block read from the game's memory (first
// byte odd: then a 32-bit block size, the rest the block's bytes). Either pattern then skins an
// open menu of a small layered picture, so every pattern size is indexed (ASan); a pattern taken
// must have the sizes the readers allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "modern/layers/layers.h"
#include "present/pres_surface.h"
#include "tests/support/layers_builder.h"

namespace {

void layers_pattern_check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  compose_set_native_windows(0);
  compose_layers_reset();
  compose_set_native_windows(1);
  LayersSnapBuilder b(160, 120);
  b.map(Rect{1, 30, 120, 119}, 10);
  b.window(2, Rect{122, 20, 159, 119});
  b.skinned(0x445566u);
  b.popup(Rect{20, 30, 90, 100}, 1);
  compose_layers_set_pattern(nullptr, 0);
  if ((data[0] & 1) == 0) {
    const uint32_t n = static_cast<uint32_t>(size - 1);
    const int32_t taken = compose_layers_set_pattern(data + 1, n);
    layers_pattern_check(taken == 0 || taken == 1);
  } else {
    uint32_t block_size = 0;
    if (size >= 5) std::memcpy(&block_size, data + 1, 4);
    const uint8_t* bytes = size >= 5 ? data + 5 : data + 1;
    const uint32_t got = static_cast<uint32_t>(data + size - bytes);
    static uint8_t palette[768];
    for (int32_t i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
    compose_pattern_block(bytes, got, block_size, palette, b.snap.get());
    const GameWindowSnapshot& s = *b.snap;
    layers_pattern_check((s.pattern_width == 0 && s.pattern_height == 0) ||
                         (s.pattern_width >= 1 && s.pattern_width <= kLayersPatternMax && s.pattern_height >= 1 &&
                          s.pattern_height <= kLayersPatternMax));
  }
  b.apply();
  Surface src{};
  pres_surface_create(&src, 160, 120);
  for (int32_t i = 0; i < 160 * 120; ++i) src.pixels[i] = (i % 3 == 0) ? 0xFFFFFFu : ((i % 3 == 1) ? 0x808080u : 0x000080u);
  Rect d{};
  Surface* out = compose_layers_present(&src, &d);
  layers_pattern_check(compose_layers_verify(out) == 0);
  pres_surface_free(&src);
  compose_set_native_windows(0);
  compose_layers_reset();
  compose_layers_set_pattern(nullptr, 0);
  return 0;
}
