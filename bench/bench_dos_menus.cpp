// A 640 x 480 cover taken beside eleven others (each of its pixels tested against them), beside
// memcpy of the core screen (307,200 bytes).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_beside_memcpy.h"
#include "dos/core/dos_engine.h"
#include "dos/menus/dos_covers.h"

namespace {

void BM_DosCoverBesideEleven(benchmark::State& state) {
  constexpr int32_t kW = 640, kH = 480;
  std::unique_ptr<DosEngine> engine(new DosEngine);
  dos_engine_init(engine.get(), 0);
  dos_engine_reset_screens(engine.get());
  std::vector<uint8_t> screen(kW * kH);
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 13);
  const int16_t whole[4] = {0, 0, kW, kH};
  for (int16_t i = 0; i < 11; ++i) {
    const int16_t rect[4] = {static_cast<int16_t>(40 * i), static_cast<int16_t>(30 * i),
                             static_cast<int16_t>(40 * i + 60), static_cast<int16_t>(30 * i + 40)};
    dos_box_draw(engine.get(), 1, static_cast<uint16_t>(i), 0, rect, screen.data(), kW, whole, kW, kH);
  }
  std::vector<uint8_t> to(screen.size());
  bench_beside_memcpy(state, to.data(), screen.data(), to.size(), [&] {
    dos_box_draw(engine.get(), 0, 99, 0, whole, screen.data(), kW, whole, kW, kH);
    engine->covers.slots[11].in_use = 0;  // the slot is free again for the next round
  });
  dos_cover_clear(engine.get());
  dos_screen_free(engine.get(), &engine->frame.front);
  dos_screen_free(engine.get(), &engine->frame.back);
  pres_surface_free(&engine->frame.replica);
  pres_surface_free(&engine->frame.composite);
}
BENCHMARK(BM_DosCoverBesideEleven)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
