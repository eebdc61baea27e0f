// The 68000-edition map scene over the synthetic Amiga edition and a seen world of the zoom fake: a
// whole frame drawn at each zoom level on the 320 x 200 and the 1360 x 808 screen, and a frame with
// nothing changed, each as the ratio x_memcpy to a memcpy of the screen's pixels in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_beside_memcpy.h"
#include "host/host_api.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_map.h"
#include "support/edition_m68.h"
#include "support/zoom_fake.h"

namespace {

constexpr uint16_t kWindow = 0x100;
int32_t bench_w = 320, bench_h = 200;

struct MapBench {
  M68Reader reader{M68AmigaEdition().all(), {}, {}, {}};
  EditionSource* source = nullptr;
  ZoomFake zoom;
  M68MapModule* map = nullptr;
  M68GameReads saved = m68_game_reads;

  MapBench(int32_t w, int32_t h, int32_t level) {
    bench_w = w, bench_h = h;
    char message[256] = "";
    source = m68_source_open(m68_edition(kM68EditionAmiga), M68Reader::read, &reader, message, sizeof message);
    map = static_cast<M68MapModule*>(host_calloc(sizeof(M68MapModule)));
    m68_map_init(nullptr, map, source);
    m68_map_host.canvas_size = [](int32_t* cw, int32_t* ch) {
      *cw = bench_w, *ch = bench_h;
      return 1;
    };
    m68_game_reads.window_info = [](uint16_t window, W16WindowInfo* out) {
      *out = W16WindowInfo{};
      out->hwnd = window, out->shown = 1, out->enabled = 1;
      return window == kWindow ? 1 : 0;
    };
    m68_game_reads.active_window = []() -> uint16_t { return 0; };
    m68_game_reads.menu_state = [](W16MenuState*) { return 0; };
    m68_game_reads.read16 = [](FarPtr, int32_t* ok) -> uint16_t {
      if (ok != nullptr) *ok = 0;
      return 0;
    };
    zoom.install_world();
    zoom.level = level;
    zoom.snapshot.human_player = 1;
    zoom.snapshot.viewer_mask = 2;
    zoom.terrain_by_colour[1] = 2;
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 80; ++x) zoom.map_bytes[static_cast<size_t>(y * 320 + x)] = (x * 7 + y) % 5 == 0;
    std::fill(zoom.seen.begin(), zoom.seen.end(), 2);
    for (int32_t i = 0; i < 40; ++i) zoom.add_unit(1 + i % 3, i, (i * 13) % 80, (i * 7) % 50, i % 20);
    zoom.view.serial = 1, zoom.view.window = kWindow, zoom.view.width = 480, zoom.view.height = 384;
    zoom.view.origin_x = 20 * 32, zoom.view.origin_y = 10 * 32;
  }
  ~MapBench() {
    m68_map_release(map);
    host_free(map);
    m68_source_close(source);
    m68_game_reads = saved;
  }
};

void BM_M68MapFullFrame(benchmark::State& state) {
  MapBench b(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
             static_cast<int32_t>(state.range(2)));
  m68_map_update(b.map, 0);
  const size_t bytes = static_cast<size_t>(b.map->scene.screen.width) * b.map->scene.screen.height;
  std::vector<uint8_t> copy(bytes);
  bench_beside_memcpy(state, copy.data(), b.map->scene.screen.pixels, bytes, [&] {
    ++b.map->state.change;
    benchmark::DoNotOptimize(m68_map_update(b.map, 0));
  });
}

void BM_M68MapUnchanged(benchmark::State& state) {
  MapBench b(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)), 0);
  m68_map_update(b.map, 0);
  const size_t bytes = static_cast<size_t>(b.map->scene.screen.width) * b.map->scene.screen.height;
  std::vector<uint8_t> copy(bytes);
  bench_beside_memcpy(state, copy.data(), b.map->scene.screen.pixels, bytes,
                      [&] { benchmark::DoNotOptimize(m68_map_update(b.map, 0)); });
}

}  // namespace

BENCHMARK(BM_M68MapFullFrame)
    ->ArgsProduct({{320}, {200}, {-2, -1, 0, 1, 2}})
    ->ArgsProduct({{1360}, {808}, {-2, -1, 0, 1, 2}})
    ->UseManualTime();
BENCHMARK(BM_M68MapUnchanged)->Args({320, 200})->Args({1360, 808})->UseManualTime();
