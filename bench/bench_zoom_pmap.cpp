// The map-surface provider beside its yardsticks in the same run: the mirror's native square for
// DrawMapTile (pmap_draw_map_tile on the mirror of the map's off-screen bitmap) beside the game's
// own DrawMapTile of the same square with a warm tile cache (counter x_game); a refill of the
// zoom layer's DOS live view of a 640 x 400 map window (half of it visible) beside memcpy of the window's area
// (x_memcpy). The tests' fixture builds the world; the tests' recorder is the DOS engine's cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_beside_memcpy.h"
#include "bench_zoom_land.h"
#include "game/gr_fixture.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_tiles.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "support/dos_engine_recorder.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/dos/zoom_pmap.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/world/zoom_sprites.h"

namespace {

constexpr int16_t kPmapBenchWidth = 160, kPmapBenchHeight = 128;  // the land header's port

class PmapBench : public GrTest {
 public:
  void TestBody() override {}
  // A land of terrain sketches seen whole, and the map's off-screen port of 160 x 128 over squares
  // from (10, 10), as the game's map window has it.
  void up() {
    SetUp();
    bench_zoom_sketch_land(world());
    world().human(0);
    world().see_all(0);
    const FarPtr rect = bench_zoom_map_port_globals();
    call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{gg_addr(gg::g_mapOffscreenPort)}, Dword{rect}, w(0), Dword{0});
    gg_set_word(gg::g_tileScaleNum, 1);
    gg_set_word(gg::g_tileScaleDen, 1);
    gg_write32(gg::g_currentGrPort, 0, 0);
  }
  void down() { TearDown(); }
  uint16_t map_bitmap() const { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_mapOffscreenPort), 26))); }
  uint32_t game_tile(int32_t x, int32_t y, int32_t px, int32_t py) {
    gg_write32(gg::g_currentGrPort, 0, 0);
    return call_(DrawMapTile, VM_FN(DrawMapTile), w(x), w(y), w(px), w(py));
  }
};

double pmap_bench_ns_since(std::chrono::steady_clock::time_point start, int64_t n) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(n);
}

void BM_PmapMirrorSquare(benchmark::State& state) {
  PmapBench bench;
  bench.up();
  {
    DosEngineRecorder recorder;
    pmap_install(0);
    pmap_install(1);
    recorder.make(1, bench.map_bitmap(), 1, kPmapBenchWidth, kPmapBenchHeight);
    DosBitmapEntry* entry = dos_routines.current_ops()->bitmap_find(nullptr, 1, bench.map_bitmap(), 1);
    if (entry == nullptr) {
      state.SkipWithError("the map's bitmap is no map surface");
    } else {
      // The call's four argument words: square (12, 11) at pixel (64, 32).
      const FarPtr args = vm_far(kVmDataSelector, 0xC100);
      for (uint32_t i = 0; const uint16_t v : {uint16_t{12}, uint16_t{11}, uint16_t{64}, uint16_t{32}})
        vm_write16(vm_far_add(args, 2 * i++), v);
      CallEvent call{};
      call.hook = kHookDrawMapTile, call.phase = 1, call.args = args;
      const auto start = std::chrono::steady_clock::now();
      for (auto _ : state) {
        pmap_draw_map_tile(&call, entry, 1, nullptr);
        benchmark::ClobberMemory();
      }
      const double ns = pmap_bench_ns_since(start, state.iterations());
      bench.game_tile(12, 11, 64, 32);  // the cache warm
      const auto game_start = std::chrono::steady_clock::now();
      for (int64_t i = 0; i < state.iterations(); ++i) benchmark::DoNotOptimize(bench.game_tile(12, 11, 64, 32));
      state.counters["x_game"] = ns / pmap_bench_ns_since(game_start, state.iterations());
      if (pmap_counters().squares == 0) state.SkipWithError("no square drawn");
    }
    pmap_counters() = PmapCounters{};
  }
  zoom_sprites_free();
  bench.down();
}

void BM_PmapLiveViewRefill(benchmark::State& state) {
  constexpr int32_t kW = 640, kH = 400;
  DosEngineRecorder recorder;
  // Two off-screen pictures in turn, so that every fill copies and compares every row.
  static std::vector<uint8_t> first(kW * kH, 3), second(kW * kH, 5), front(640 * 480, 7), to(kW * kH);
  const auto surface = [](std::vector<uint8_t>& pixels, int32_t w, int32_t h) {
    DosSurface s{};
    s.pixels = pixels.data(), s.width = w, s.height = h, s.pitch = w, s.generation = 1, s.scale = 1;
    return s;
  };
  const DosSurface backs[2] = {surface(first, kW, kH), surface(second, kW, kH)};
  const DosSurface screen = surface(front, 640, 480);
  ZoomMapWindow request{};
  request.x = 0, request.y = 40, request.width = kW, request.height = kH;
  request.visible_count = 1;
  request.visible[0] = Rect{0, 40, kW / 2, 40 + kH};  // the screen's pixels on the left half
  if (zoom_dos_view_alloc(kW, kH) == 0) {
    state.SkipWithError("no live view");
    return;
  }
  int32_t turn = 0;
  bench_beside_memcpy(state, to.data(), first.data(), to.size(),
                      [&] { zoom_dos_view_fill(request, &screen, &backs[turn++ & 1]); });
  zoom_dos_view_free();
}

}  // namespace

BENCHMARK(BM_PmapMirrorSquare);
BENCHMARK(BM_PmapLiveViewRefill)->UseManualTime();
