// Cost of one computer movement of each of 7 nations with 120 units each on an 80 x 50 world of land,
// every unit moving on the computer's own orders until its movement is spent (moves, attacks where
// nations meet, carrying), against a host loop that reads the same unit records
// from the machine's memory once: the counter x_records is the movement's time over the loop's. The
// world is built again, untimed, before each round. And the cost of one goto window search and of one
// goto step of a unit on that world with hills in a band, against the same search over a host copy of
// the squares: the counter x_host is the game's time over the host model's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench_unit_records.h"
#include "game/game_globals.h"
#include "game/map/map_squares.h"
#include "game/units/units_active_loop.h"
#include "game/units/units_goto.h"
#include "game/units/units_lifecycle.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm.h"
#include "support/game_machine.h"
#include "support/game_rules.h"
#include "support/units_path_model.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/w16_imports.h"

namespace bench_game_moves {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint32_t kNations = 7, kUnitsEach = 120;
constexpr uint8_t kLandColour = 3;  // terrain 1 of the synthetic rules
constexpr uint32_t kScreenWidth = 320;

void build_world() {
  game_machine_start();
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  units_install_callbacks();
  const FarPtr buffer = GlobalLock(GlobalAlloc(0x42, 64000));
  gg_write32(gg::g_lpScreenBuffer, 0, buffer);
  for (uint32_t y = 0; y < kGgMapHeight; ++y)
    for (uint32_t x = 0; x < kGgMapWidth; ++x) vm_write8(vm_far_add(buffer, y * kScreenWidth + x), kLandColour);
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) city_record(c).set_status(0xFF);
  for (uint32_t u = 0; u < gg::g_units.count; ++u) UnitRecord{gg_addr(gg::g_units, u)}.set_type(0xFF);
  for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
  gg_write16(gg::g_aliveQorsMask, 0, 0xFE);
  gg_write16(gg::g_humanPlayer, 0, 0xFFFF);
  gg_write16(gg::g_humanQorsMask, 0, 0);
  // Land units of types 1 to 13, each nation in its own band of rows, so that the bands meet at their edges.
  for (uint16_t n = 1; n <= kNations; ++n)
    for (uint16_t s = 0; s < kUnitsEach; ++s)
      rt_call_caller_pops(CreateUnit, kReturn, n, static_cast<uint16_t>(1 + s % 13), static_cast<uint16_t>(s % 80),
                          static_cast<uint16_t>((n - 1) * 7 + s / 80 * 3 + 1));
}

void BM_ComputerMoves(benchmark::State& state) {
  double moving = 0;
  for (auto _ : state) {
    state.PauseTiming();
    build_world();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (uint16_t n = 1; n <= kNations; ++n) rt_call_caller_pops(MoveQorUnits, kReturn, n);
    moving += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double loop = unit_record_pass_seconds(static_cast<uint64_t>(state.iterations()), kNations, kUnitsEach);
  state.counters["x_records"] = loop > 0 ? moving / loop : 0;
}
BENCHMARK(BM_ComputerMoves);

constexpr uint8_t kHillColour = 7;  // terrain 5, three times the land's cost
constexpr uint16_t kSearcher = 1, kUx = 40, kUy = 25, kTx = 46, kTy = 21;

void build_goto_world() {
  build_world();
  const FarPtr buffer = gg_read32(gg::g_lpScreenBuffer);
  for (uint32_t y = 20; y < 30; ++y)
    for (uint32_t x = 42; x < 45; ++x) vm_write8(vm_far_add(buffer, y * kScreenWidth + x), kHillColour);
  const UnitRecord u = unit_record(kSearcher, 0);
  u.set_x(kUx);
  u.set_y(kUy);
  u.set_type(6);  // two moves: the terrain's cost counts
  u.set_goto_x(kTx);
  u.set_goto_y(kTy);
}

PathModelMap host_copy() {
  PathModelMap m;
  for (uint16_t x = 0; x < kGgMapWidth; ++x)
    for (uint16_t y = 0; y < kGgMapHeight; ++y) {
      const auto t = static_cast<uint16_t>(rt_call_caller_pops(GetTerrainType, kReturn, x, y));
      const auto i = static_cast<uint16_t>(rt_call_caller_pops(GetTileImprovements, kReturn, x, y));
      m.ocean[x][y] = t == kGgTerrainOcean;
      m.move_cost[x][y] = GameRules::kTerrain[t].move_cost;
      m.road[x][y] = (i & 0x08) != 0;
      m.city[x][y] = (i & 0x01) != 0;
    }
  return m;
}

double host_searches(const PathModelMap& m, uint64_t rounds) {
  int sum = 0;
  const auto t = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < rounds; ++i) {
    sum += path_model_search(m, GameRules::kDirDX, GameRules::kDirDY, kUx, kUy, kTx, kTy, false, false, 999).direction;
    benchmark::DoNotOptimize(sum);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_FindPathDirection(benchmark::State& state) {
  build_goto_world();
  double game = 0;
  for (auto _ : state) {
    gg_write16(gg::g_pathTargetX, 0, kTx);
    gg_write16(gg::g_pathTargetY, 0, kTy);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(rt_call_caller_pops(FindPathDirection, kReturn, kSearcher, uint16_t{0}, uint16_t{999}));
    game += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double host = host_searches(host_copy(), static_cast<uint64_t>(state.iterations()));
  state.counters["x_host"] = host > 0 ? game / host : 0;
}
BENCHMARK(BM_FindPathDirection);

void BM_GetGotoStepDirection(benchmark::State& state) {
  build_goto_world();
  double game = 0;
  for (auto _ : state) {
    const UnitRecord u = unit_record(kSearcher, 0);
    u.set_goto_x(kTx);
    u.set_last_dir(0xFF);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(rt_call_caller_pops(GetGotoStepDirection, kReturn, kSearcher, uint16_t{0}));
    game += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double host = host_searches(host_copy(), static_cast<uint64_t>(state.iterations()));
  state.counters["x_host"] = host > 0 ? game / host : 0;
}
BENCHMARK(BM_GetGotoStepDirection);

}  // namespace bench_game_moves
