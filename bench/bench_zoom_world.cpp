// The world snapshot and the square painter beside their yardsticks in the same run: a copy of the
// world (zoom_world_take) beside memcpy of its 91 KB (counter x_memcpy); an unchanged sprite-library
// refresh beside 640 checked 16-bit reads (x_reads); one native square picture beside the game's
// RenderTileFromKey of the same key (x_game); a square with a unit painted whole beside the game's
// RedrawMapSquare of it (x_game); the descriptions of all 4,000 squares beside memcmp of 4,000
// records (x_memcmp). The tests' fixture builds the world and the pieces.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench_beside_memcpy.h"
#include "bench_zoom_land.h"
#include "game/game_function_test.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_tile_keys.h"
#include "game/map/map_tiles.h"
#include "present/core_read.h"
#include "zoom/dos/zoom_dos_square.h"
#include "zoom/world/zoom_key.h"
#include "zoom/world/zoom_paint.h"
#include "zoom/world/zoom_square.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/world/zoom_world.h"

namespace {

// TestBody is pure virtual in the test framework, so the empty override lets a benchmark build the
// fixture as a plain local object. No test runner calls SetUp or TearDown here, so each benchmark
// calls up() first and down() last.
class ZoomWorldBench : public GameFunctionTest {
 public:
  void TestBody() override {}
  void up() {
    SetUp();
    bench_zoom_sketch_land(world());
    // Marks columns 0, 3, 6 and so on of row 20. Column 6 is one of them, and it is the square
    // BM_SquarePicture draws.
    for (uint16_t x = 0; x < kMapWidth; x += 3) world().known(x, 20, 0x08);
    world().human(0);
  }
  void down() { TearDown(); }
  // The map's off-screen port of 160 x 128 over squares from (10, 10), as the game's map window has it.
  void map_port() {
    // Call after up() and before the first game_square, which draws with port 0 as the current
    // one.
    const FarPtr rect = bench_zoom_map_port_globals();
    call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{gg_addr(gg::g_mapOffscreenPort)}, Dword{rect}, w(0), Dword{0});
    gg_write32(gg::g_currentGrPort, 0, 0);
  }
  void see_all() { world().see_all(0); }
  void one_unit() { world().unit(0, 0, 1, 12, 11); }
  uint32_t game_square(int32_t x, int32_t y) {
    // Set again at each call, so the timed stretch of the game's side includes this write.
    gg_write32(gg::g_currentGrPort, 0, 0);
    return call_(RedrawMapSquare, VM_FN(RedrawMapSquare), w(x), w(y));
  }
  uint32_t game_picture(uint16_t tile, uint32_t key, int32_t x, int32_t y) {
    return call_(RenderTileFromKey, VM_FN(RenderTileFromKey), w(tile), Dword{key}, w(x), w(y));
  }
  // Makes a 32 x 32 tile through the game's own allocator; BM_SquarePicture calls it before
  // starting the game's clock so that its cost stays out of the ratio.
  uint16_t new_tile() { return static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(32), w(32), w(0))); }
};

// Mean nanoseconds per pass since start. The clock is read inside the call, so call it directly
// after the loop it measures; n must not be 0.
double bench_ns_since(std::chrono::steady_clock::time_point start, uint64_t n) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(n);
}

void BM_WorldTake(benchmark::State& state) {
  ZoomWorldBench bench;
  bench.up();
  // Static, because the library may call this function several times while it settles the
  // iteration count; the buffers are then allocated and filled once.
  static std::vector<uint8_t> from(sizeof(WorldCopy), 1), to(sizeof(WorldCopy));
  bench_beside_memcpy(state, to.data(), from.data(), from.size(), [] { zoom_world_take(1); });
  bench.down();
}

void BM_SpritesRefreshUnchanged(benchmark::State& state) {
  ZoomWorldBench bench;
  bench.up();
  // This first refresh does the loading outside the clock, so the timed ones meet a library that
  // is already up to date.
  zoom_sprites_refresh();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(zoom_sprites_refresh());
  const double ns = bench_ns_since(start, static_cast<uint64_t>(state.iterations()));
  const auto reads_start = std::chrono::steady_clock::now();
  // The yardstick makes as many passes as the measured loop, after the library's own timer has
  // stopped. k % 320 walks the same 320 words twice, byte offsets 0 to 638, to make the 640 reads.
  for (int64_t i = 0; i < state.iterations(); ++i)
    for (uint32_t k = 0; k < 640; ++k) benchmark::DoNotOptimize(core_read16(gg::g_mapSprites.base() + 2 * (k % 320)));
  state.counters["x_reads"] = ns / bench_ns_since(reads_start, static_cast<uint64_t>(state.iterations()));
  zoom_sprites_free();
  bench.down();
}

void BM_SquarePicture(benchmark::State& state) {
  ZoomWorldBench bench;
  bench.up();
  zoom_sprites_refresh();
  zoom_world_take(1);
  // Key and terrain come from one snapshot, and the same key goes to the game's renderer below, so
  // both sides draw the same picture.
  const uint32_t key = zoom_world_terrain_key(zoom_world(), 6, 20);
  const int32_t terrain = zoom_world_terrain(zoom_world(), 6, 20);
  uint8_t picture[1024];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    zoom_square_picture(key, terrain, picture);
    benchmark::DoNotOptimize(picture);
  }
  const double ns = bench_ns_since(start, static_cast<uint64_t>(state.iterations()));
  const uint16_t tile = bench.new_tile();
  const auto game_start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < state.iterations(); ++i) benchmark::DoNotOptimize(bench.game_picture(tile, key, 6, 20));
  state.counters["x_game"] = ns / bench_ns_since(game_start, static_cast<uint64_t>(state.iterations()));
  zoom_sprites_free();
  bench.down();
}

void BM_SquarePaintWithUnit(benchmark::State& state) {
  ZoomWorldBench bench;
  bench.up();
  bench.map_port();
  bench.see_all();
  // The unit stands on (12, 11), the square both timed loops paint. Move it and both paint calls
  // together, or the two sides no longer measure a square with a unit.
  bench.one_unit();
  zoom_sprites_refresh();
  // Taken once after the land, the sight and the unit are set; the loop repaints from this one
  // snapshot, so the refresh is not in the measured time.
  const WorldSnapshot* s = zoom_world_refresh();
  std::vector<uint8_t> pixels(1024);
  // 32 wide, 32 high and 32 bytes a row: the 1,024 bytes of pixels hold exactly one square.
  const ZoomPort port{pixels.data(), 32, 32, 32};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(zoom_square_paint_at(s, 12, 11, port, 0, 0));
  const double ns = bench_ns_since(start, static_cast<uint64_t>(state.iterations()));
  const auto game_start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < state.iterations(); ++i) benchmark::DoNotOptimize(bench.game_square(12, 11));
  state.counters["x_game"] = ns / bench_ns_since(game_start, static_cast<uint64_t>(state.iterations()));
  zoom_sprites_free();
  bench.down();
}

void BM_SquareDescribeAll(benchmark::State& state) {
  ZoomWorldBench bench;
  bench.up();
  bench.see_all();
  zoom_world_take(1);
  const WorldSnapshot* s = zoom_world();
  static std::vector<SquareDescription> out(4000), other(4000);
  double describe_s = 0, compare_s = 0;
  for (auto _ : state) {
    // Three clock readings split each pass in two: t0 to t1 describes, t1 to t2 compares. Only the
    // first part is handed to the library as the iteration's time.
    const auto t0 = std::chrono::steady_clock::now();
    // The index runs down the 50 rows of a column before the next of the 80 columns: i = 129 gives
    // x = 2, y = 29.
    for (int32_t i = 0; i < 4000; ++i) zoom_square_describe(s, i / 50, i % 50, &out[i]);
    benchmark::DoNotOptimize(out.data());
    const auto t1 = std::chrono::steady_clock::now();
    int32_t same = 0;
    for (int32_t i = 0; i < 4000; ++i) same += std::memcmp(&out[i], &other[i], sizeof out[i]) == 0 ? 1 : 0;
    // The count is consumed only here; without this the compiler could drop the comparisons and
    // leave nothing to time.
    benchmark::DoNotOptimize(same);
    const auto t2 = std::chrono::steady_clock::now();
    describe_s += std::chrono::duration<double>(t1 - t0).count();
    compare_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  // Both sums cover the same passes, so their quotient needs no mean. A clock too coarse to see
  // the comparison gives 0 in place of a division by zero.
  state.counters["x_memcmp"] = compare_s > 0 ? describe_s / compare_s : 0;
  bench.down();
}

BENCHMARK(BM_WorldTake)->UseManualTime();
BENCHMARK(BM_SquarePaintWithUnit);
// With manual time the library reports what SetIterationTime received. Its own clock would count
// the comparison too.
BENCHMARK(BM_SquareDescribeAll)->UseManualTime();
BENCHMARK(BM_SpritesRefreshUnchanged);
BENCHMARK(BM_SquarePicture);

}  // namespace
