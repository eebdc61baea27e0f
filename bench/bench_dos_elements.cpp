// The element catalogue's drawing and the multiplexer's broadcast, each beside memcpy: 4,000
// 16 x 16 page-2 elements drawn over the front page beside memcpy of that 320 x 200 canvas, and one
// game-call event handed to the three instances beside memcpy of the core's 640 x 480 frame, and
// beside the same event handed to one instance.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench_beside_memcpy.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_mux.h"
#include "dos/core/dos_ops.h"
#include "dos/core/seq/dos_elements.h"
#include "present/pres_surface.h"
#include "present/probe.h"

namespace {

void BM_DosElementsDraw4000(benchmark::State& state) {
  std::unique_ptr<DosEngine> engine(new DosEngine);
  DosEngine* e = engine.get();
  dos_engine_init(e, 0);
  dos_frame_ready(e);
  dos_elements_reset(e);
  std::mt19937 rng(125);
  DosSurface* page2 = &dos_back_screen(e)->pages[2];
  for (int32_t i = 0; i < page2->width * page2->height; ++i) page2->pixels[i] = static_cast<uint8_t>(rng());
  for (uint16_t h = 1; h <= 64; ++h) {
    DosElement el{};
    el.type = 2;
    el.x = static_cast<int16_t>(16 * (h % 20));
    el.y = static_cast<int16_t>(16 * (h / 20));
    el.w = el.h = 16;
    dos_element_set(e, h, &el, 1);
  }
  DosPort* port = dos_screen_port(dos_front_screen(e), 0);
  std::vector<uint8_t> from(320 * 200), to(320 * 200);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(), [&] {
    for (int32_t i = 0; i < 4000; ++i)
      dos_draw_element(e, port, static_cast<int16_t>(i * 7 % 304), static_cast<int16_t>(i * 13 % 184),
                       static_cast<uint16_t>(1 + i % 64));
  });
  dos_screen_free(e, &e->frame.front);
  dos_screen_free(e, &e->frame.back);
  pres_surface_free(&e->frame.replica);
  pres_surface_free(&e->frame.composite);
  dos_elements_free(e);
}
BENCHMARK(BM_DosElementsDraw4000)->UseManualTime();

// The three instances enabled and reset, and the game-call event the broadcasts hand on.
CallEvent mux_bench_event() {
  dos_mux_set_engines(7, 0);
  dos_mux_reset();
  CallEvent c{};
  c.hook = 5;
  c.phase = 1;
  c.site = -1;
  return c;
}

void BM_DosMuxCallThreeInstances(benchmark::State& state) {
  CallEvent c = mux_bench_event();
  std::vector<uint32_t> from(640 * 480), to(640 * 480);
  bench_beside_memcpy(state, to.data(), from.data(), to.size() * sizeof(uint32_t), [&] {
    c.phase = static_cast<uint8_t>(3 - c.phase);
    dos_mux_call(&c);
  });
}
BENCHMARK(BM_DosMuxCallThreeInstances)->UseManualTime();

// The same game-call event through the three enabled instances beside it through the VGA one
// alone: the counter x_one is the three's time over the one's.
void BM_DosMuxCallThreeAgainstOne(benchmark::State& state) {
  CallEvent c = mux_bench_event();
  auto call = [&](uint32_t mask) {
    dos_mux_set_engines(mask, 0);
    c.phase = static_cast<uint8_t>(3 - c.phase);
    dos_mux_call(&c);
    c.phase = static_cast<uint8_t>(3 - c.phase);
    dos_mux_call(&c);
  };
  bench_beside(state, "x_one", [&] { call(1); }, [&] { call(7); });
  dos_mux_set_engines(1, 0);
}
BENCHMARK(BM_DosMuxCallThreeAgainstOne)->UseManualTime();

}  // namespace
