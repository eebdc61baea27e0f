// The end-of-game pictures: a whole 320 x 200 picture put on an EGA page through its colour pairs,
// and the PC-98 world map of 4,000 revealed cells, each beside memcpy of the bytes it writes
// (x_memcpy: 64,000 and 256,000).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench_beside_memcpy.h"
#include "dos/core/dos_engine.h"
#include "dos/leader/dos_world_map.h"
#include "dos/reports/dos_conquest.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// Both benchmarks below build their engine through this; it owns the engine, while the surfaces
// inside it have to be released by hand.
struct EndgameBench {
  // The index picks the instance: 1 for EGA, 2 for PC-98. The engine is initialised before its
  // screens are reset.
  explicit EndgameBench(int32_t index) : engine(new DosEngine) {
    dos_engine_init(engine.get(), index);
    dos_engine_reset_screens(engine.get());
  }
  // This body runs before the engine member is destroyed, so the surfaces are released while the
  // engine that holds them still exists.
  ~EndgameBench() {
    DosFrameState& f = engine->frame;
    dos_screen_free(engine.get(), &f.front);
    dos_screen_free(engine.get(), &f.back);
    pres_surface_free(&f.replica);
  }
  DosEngine* get() { return engine.get(); }
  DosScreen* front() { return dos_front_screen(engine.get()); }
  std::unique_ptr<DosEngine> engine;
};

void BM_DosPutPictureEga(benchmark::State& state) {
  EndgameBench b(1);
  std::vector<uint8_t> pixels(64000);
  // The fixed seed gives the same pixels on every run, so timings stay comparable.
  std::mt19937 rng(5);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(rng());
  DosPicture picture{};
  picture.width = 320;
  picture.height = 200;
  picture.pixels = pixels.data();
  picture.ega_map_seen = 1;
  // The range is inclusive: 0 to 255 gives the 256 entries counted below, so every random pixel
  // value has a mapping.
  picture.ega_first = 0;
  picture.ega_last = 255;
  picture.ega_count = 256;
  // The product wraps to a byte (20 * 13 = 260 is stored as 4); 13 being odd, all 256 entries
  // differ.
  for (int32_t i = 0; i < 256; ++i) picture.ega_map[i] = static_cast<uint8_t>(i * 13);
  std::vector<uint8_t> to(64000);
  DosSurface* page = &b.front()->pages[1];
  bench_beside_memcpy(state, to.data(), pixels.data(), to.size(),
                      [&] { dos_surface_put_picture(b.get(), page, &picture, 0, 0); });
}
BENCHMARK(BM_DosPutPictureEga)->UseManualTime();

void BM_DosWorldMapDraw2x(benchmark::State& state) {
  EndgameBench b(2);
  auto map = std::make_unique<DosWorldMap>();
  map->human_player = 1;
  map->reveal_all = 1;
  for (int32_t i = 0; i < 4000; ++i) {
    map->terrain[i] = static_cast<int16_t>(i % 13);
    // Every 29th cell is occupied, 138 of the 4,000; cell 29 gets 8 | 5 = 13.
    map->occupants[i] = static_cast<uint8_t>(i % 29 == 0 ? 8 | (i & 7) : 0);
  }
  for (int32_t c = 0; c < 128; ++c) map->cities[c][6] = 255;
  for (int32_t n = 0; n < 8; ++n) map->nation_colour[n] = static_cast<uint8_t>(n + 1);
  std::vector<uint8_t> from(256000), to(256000);
  DosPort* port = dos_screen_port(b.front(), 0);
  // Overwritten at each call, so the counter reports the last drawing's result, not a sum.
  int32_t cells = 0;
  bench_beside_memcpy(state, to.data(), from.data(), to.size(),
                      [&] { cells = dos_world_map_draw2x(b.get(), map.get(), port); });
  state.counters["cells"] = cells;
}
BENCHMARK(BM_DosWorldMapDraw2x)->UseManualTime();

}  // namespace
