// The DOS palettes' per-frame work, each beside memcpy of the bytes it writes: the 8-bit conversion
// of a whole palette, the cached read of an unchanged one (what the present step pays on most
// frames), a fade's blend of 768 components, and one step of the three standard colour cycles.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_beside_memcpy.h"
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_cycle.h"
#include "dos/draw/dos_palette.h"

namespace {

struct PaletteBench {
  PaletteBench() : engine(new DosEngine) {
    dos_engine_init(engine.get(), 0);
    for (int32_t i = 0; i < 768; ++i) {
      a.rgb[i] = static_cast<uint8_t>(i * 7 & 63);
      b.rgb[i] = static_cast<uint8_t>(i * 13 & 63);
    }
    dos_colour_cycles_clear(&set);
    dos_cycles_standard(&set, &a);
  }
  std::unique_ptr<DosEngine> engine;
  DosPalette a{}, b{}, out{};
  DosPaletteCycles set{};
  uint8_t rgb8[768] = {};
  uint8_t from[768] = {}, to[768] = {};
};

void BM_DosPaletteToRgb8(benchmark::State& state) {
  PaletteBench p;
  bench_beside_memcpy(state, p.to, p.from, sizeof p.to, [&] { dos_palette_to_rgb8(&p.a, p.rgb8); });
}
BENCHMARK(BM_DosPaletteToRgb8)->UseManualTime();

void BM_DosPaletteCachedUnchanged(benchmark::State& state) {
  PaletteBench p;
  dos_palette_rgb8_cached(&p.set, &p.a, nullptr);
  bench_beside_memcpy(state, p.to, p.from, sizeof p.to,
                      [&] { benchmark::DoNotOptimize(dos_palette_rgb8_cached(&p.set, &p.a, nullptr)); });
}
BENCHMARK(BM_DosPaletteCachedUnchanged)->UseManualTime();

void BM_DosPaletteBlend(benchmark::State& state) {
  PaletteBench p;
  uint16_t weight = 0;
  bench_beside_memcpy(state, p.to, p.from, sizeof p.to, [&] {
    dos_palette_blend(p.engine.get(), &p.out, &p.a, &p.b, weight);
    weight = static_cast<uint16_t>(weight + 2259);
  });
}
BENCHMARK(BM_DosPaletteBlend)->UseManualTime();

void BM_DosCyclesStep(benchmark::State& state) {
  PaletteBench p;
  bench_beside_memcpy(state, p.to, p.from, 32 * 3, [&] { dos_cycles_step(p.engine.get(), &p.set, &p.a); });
}
BENCHMARK(BM_DosCyclesStep)->UseManualTime();

}  // namespace
