// A whole DOS city screen drawing (dos_city_draw) on the units tab and the world-inset tab, in
// the VGA and PC-98 instances, beside memcpy of a 640 x 400 page. The game's memory is a stand-in
// read (a city of size 8 with every unit slot and every wonder its own), the map source counts its
// calls (counters `map_calls` per drawing).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench_beside_memcpy.h"
#include "dos/city/dos_city_screen.h"
#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "game/game_globals.h"

namespace {

int16_t bench_city_tab = 0;
int64_t bench_city_calls = 0;

uint32_t bench_city_read(uint32_t address, void* buffer, uint32_t count) {
  std::memset(buffer, 0, count);
  auto* b = static_cast<uint8_t*>(buffer);
  if (address == gg::g_cities.base()) {
    for (uint32_t c = 0; c < kDosCityCount; ++c) b[28 * c + 6] = 255;
    uint8_t* city = b + 28;
    city[0] = 0xFF;
    city[1] = 0x3F;
    city[4] = 30;
    city[5] = 20;
    city[6] = 0;
    city[7] = 8;
    city[12] = 40;
    city[14] = 60;
    city[23] = city[24] = city[25] = city[26] = city[27] = 255;
  } else if (address == gg::g_cityInfoPanelMode.base() && count == 2) {
    b[0] = static_cast<uint8_t>(bench_city_tab);
  } else if (address == gg::g_unitTypes.base()) {
    for (uint32_t t = 0; t < 28; ++t) b[22 * t + 12] = 30;
  } else if (address == gg::g_wonderCities.base()) {
    for (uint32_t w = 0; w < 22; ++w) b[2 * w] = 1;
  } else if (address == gg::g_unhappyOverflow.base()) {
    for (uint32_t i = 0; i < count; i += 2) b[i] = 7;
  }
  return count;
}

const uint8_t bench_city_dx[4] = {0, 1, 0, 1}, bench_city_dy[4] = {0, 0, 1, 1};
const uint8_t* bench_city_table(int32_t table, uint32_t* size) {
  *size = 4;
  return table == 61 ? bench_city_dx : table == 62 ? bench_city_dy : nullptr;
}

int32_t bench_city_query(int32_t, int32_t) { return ++bench_city_calls, 1; }
int32_t bench_city_unit(int32_t, int32_t, int32_t* nation) { return ++bench_city_calls, *nation = 0, 0; }
void bench_city_paint(int32_t, int32_t, DosScreen*, int32_t, int32_t, const Rect*) { ++bench_city_calls; }

void bench_city(benchmark::State& state, int32_t index, int16_t tab) {
  auto engine = std::make_unique<DosEngine>();
  DosEngine* e = engine.get();
  dos_engine_init(e, index);
  dos_engine_reset_screens(e);
  e->city.source.read = bench_city_read;
  e->city.source.table = bench_city_table;
  DosMapSource map{};
  map.map_terrain = map.map_improvements = map.map_has_special = map.map_continent = map.map_occupant_nation =
      map.map_explored = bench_city_query;
  map.map_unit_at = bench_city_unit;
  map.map_paint_square = map.map_paint_square_unit = map.map_paint_unit = bench_city_paint;
  dos_city_set_map_source(e, &map);
  e->city.visit.city = 1;
  bench_city_tab = tab;
  bench_city_calls = 0;
  std::vector<uint8_t> from(640 * 400), to(640 * 400);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(), [&] { dos_city_draw(e, 0); });
  state.counters["map_calls"] = state.iterations() > 0 ? static_cast<double>(bench_city_calls) / state.iterations() : 0;
  DosFrameState& f = e->frame;
  dos_screen_free(e, &f.front);
  dos_screen_free(e, &f.back);
  pres_surface_free(&f.replica);
}

void BM_DosCityDrawUnitsVga(benchmark::State& state) { bench_city(state, 0, 0); }
void BM_DosCityDrawInsetVga(benchmark::State& state) { bench_city(state, 0, 2); }
void BM_DosCityDrawUnitsPc98(benchmark::State& state) { bench_city(state, 2, 0); }
void BM_DosCityDrawInsetPc98(benchmark::State& state) { bench_city(state, 2, 2); }
BENCHMARK(BM_DosCityDrawUnitsVga)->UseManualTime();
BENCHMARK(BM_DosCityDrawInsetVga)->UseManualTime();
BENCHMARK(BM_DosCityDrawUnitsPc98)->UseManualTime();
BENCHMARK(BM_DosCityDrawInsetPc98)->UseManualTime();

}  // namespace
