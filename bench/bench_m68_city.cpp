// The 68000-edition city screen and production menu over the synthetic Amiga edition: a city of
// size 12 gathered from the game's globals and the zoom fake's world with its page composed, and a
// frame of the shown production menu (redrawn whole each frame), each as the ratio x_memcpy to a
// memcpy of the 64 KB canvas in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_beside_memcpy.h"
#include "bench_m68_game_bytes.h"
#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_city.h"
#include "m68/scenes/m68_production.h"
#include "support/edition_m68.h"
#include "support/zoom_fake.h"

namespace {

constexpr uint16_t kBenchDialog = 0x300, kBenchList = 0x301;
constexpr int16_t kBenchRadius[21][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                                         {-1, -1}, {0, -2}, {1, -2}, {2, -1}, {2, 0},  {2, 1},  {1, 2},
                                         {0, 2},  {-1, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-1, -2}, {0, 0}};

std::unordered_map<FarPtr, uint8_t>& bench_bytes = bench_m68_bytes();

void bench_put16(FarPtr at, int32_t v) {
  bench_bytes[at] = static_cast<uint8_t>(v);
  bench_bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

M68GameReads bench_reads() {
  M68GameReads r = m68_game_reads_default();
  r.read16 = bench_m68_read16;
  r.read_block = bench_m68_read_block;
  r.active_window = []() -> uint16_t { return kBenchDialog; };
  r.window_info = [](uint16_t h, W16WindowInfo* out) -> int32_t {
    *out = W16WindowInfo{};
    out->hwnd = h, out->shown = out->enabled = 1, out->id = h == kBenchList ? 104 : 0;
    return 1;
  };
  r.first_child = [](uint16_t h) -> uint16_t { return h == kBenchDialog ? kBenchList : 0; };
  r.next_sibling = [](uint16_t) -> uint16_t { return 0; };
  return r;
}

struct CityBench {
  M68Reader reader{m68_edition_with_strings(false, m68_production_strings()), {}, {}, {}};
  EditionSource* source = nullptr;
  ZoomFake zoom;
  M68CityModule* city = nullptr;
  M68ProductionModule* production = nullptr;
  std::vector<uint8_t> types = std::vector<uint8_t>(28 * 22, 1);
  std::vector<std::string> texts;
  M68GameReads saved = m68_game_reads;

  CityBench() {
    char message[256] = "";
    source = m68_source_open(m68_edition(kM68EditionAmiga), M68Reader::read, &reader, message, sizeof message);
    city = static_cast<M68CityModule*>(host_calloc(sizeof(M68CityModule)));
    production = static_cast<M68ProductionModule*>(host_calloc(sizeof(M68ProductionModule)));
    m68_city_init(nullptr, city, source);
    m68_production_init(nullptr, production, source);
    m68_game_reads = bench_reads();
    zoom.install_world();
    zoom.snapshot.human_player = 1;
    zoom.snapshot.unit_types = types.data();
    std::fill(zoom.seen.begin(), zoom.seen.end(), 0xFF);
    for (size_t u = 0; u < 8 * 128; ++u) zoom.units[12 * u + 3] = 255;
    zoom.add_city(40, 20, "Rome");
    for (int32_t i = 0; i < 12; ++i) zoom.add_unit(1, i, 40 + i % 3, 20, i % 20)[11] = 0;
    // The city: size 12, five worked squares, six improvements, a unit in production.
    std::vector<uint8_t> rec(28, 0);
    rec[0] = 0x3F, rec[4] = 40, rec[5] = 20, rec[7] = 12, rec[9] = 3, rec[11] = 1, rec[12] = 30, rec[14] = 20;
    rec[16] = 0x1F, rec[18] = 0x10;
    rec[23] = rec[24] = rec[25] = rec[26] = rec[27] = 255;
    zoom.cities[0] = rec;
    for (uint32_t i = 0; i < 28; ++i) bench_bytes[gg::g_cities.base() + i] = rec[i];
    for (uint32_t i = 0; i < 54; ++i) bench_bytes[gg::g_unhappyOverflow.base() + i] = 0;
    for (uint32_t i = 0; i < 32; ++i) bench_bytes[gg::g_cityNames.base() + i] = i < 4 ? "Rome"[i] : 0;
    bench_put16(gg::g_cityHappyCount.base(), 4);
    bench_put16(gg::g_cityUnhappyCount.base(), 3);
    for (const GameGlobal* g : {&gg::g_cityYields, &gg::g_cityShieldTotal, &gg::g_cityTrade, &gg::g_cityTax})
      bench_put16(g->base(), 12);
    for (const GameGlobal* g : {&gg::g_government, &gg::g_gameRuleFlags, &gg::g_cityInfoPanelMode, &gg::g_difficultyLevel,
                                &gg::g_gameYear, &gg::g_spaceshipFlags})
      bench_put16(g->base(), 0);
    for (int32_t n = 0; n < 8; ++n) {
      bench_put16(gg::g_government.base() + 2 * n, 1);
      bench_put16(gg::g_qorRank.base() + 2 * n, 0);
      bench_put16(gg::g_capitalX.base() + 2 * n, 40);
      bench_put16(gg::g_qorUnitCount.base() + 2 * n, 12);
      for (int32_t w = 0; w < 5; ++w) bench_put16(gg::g_qorKnownAdvances.base() + 10 * n + 2 * w, 0);
    }
    for (int32_t w = 0; w < 22; ++w) {
      bench_put16(gg::g_wonderCities.base() + 2 * w, -1);
      bench_put16(gg::g_wonderObsoleteAdvance.base() + 2 * w, 127);
    }
    for (int32_t k = 0; k < 21; ++k) {
      bench_put16(gg::g_cityRadiusDX.base() + 2 * k, kBenchRadius[k][0]);
      bench_put16(gg::g_cityRadiusDY.base() + 2 * k, kBenchRadius[k][1]);
    }
    M68CityState& st = city->state;
    st.active = 1, st.city = 0;
    std::memset(st.yield_masks, 7, sizeof st.yield_masks);
    for (int32_t k = 0; k < 21; ++k) st.square_yields[k][0] = 2, st.square_yields[k][1] = 1, st.square_yields[k][2] = 1;
    // The production dialog: 10 units and 40 improvements, the units' page shown.
    for (int32_t i = 0; i < 50; ++i) {
      bench_put16(vm_far(0x1420, 0x0F14 + 2 + 2 * i), i < 10 ? i : -(1 + (i - 10)));
      texts.push_back("Choice " + std::to_string(i) + " (4 turns)");
    }
    static std::vector<std::string>* shared = nullptr;
    shared = &texts;
    m68_game_reads.listbox_count = [](uint16_t) { return static_cast<int32_t>(shared->size()); };
    m68_game_reads.listbox_text = [](uint16_t, int32_t i, char* buffer, int32_t size) {
      std::snprintf(buffer, static_cast<size_t>(size), "%s", (*shared)[static_cast<size_t>(i)].c_str());
      return static_cast<int32_t>(std::strlen(buffer));
    };
    M68ProductionState& ps = production->state;
    ps.nesting = 1, ps.have_backdrop = 1, ps.city = 0, ps.value_list = vm_far(0x1420, 0x0F14);
    ps.dialog = static_cast<int16_t>(kBenchDialog), ps.list_box = static_cast<int16_t>(kBenchList);
    ps.ready = m68_production_build(production);
  }
  ~CityBench() {
    m68_city_release(city);
    m68_production_release(production);
    host_free(city);
    host_free(production);
    m68_source_close(source);
    m68_game_reads = saved;
  }
};

void BM_M68CityGatherAndPage(benchmark::State& state) {
  CityBench b;
  const WorldSnapshot* s = zoom_routines.world_snapshot();
  if (m68_city_gather(b.city, s) == 0) state.SkipWithError("the city did not gather");
  const size_t bytes = 320 * 200;
  std::vector<uint8_t> copy(bytes);
  bench_beside_memcpy(state, copy.data(), b.city->scene.page.pixels, bytes, [&] {
    benchmark::DoNotOptimize(m68_city_gather(b.city, s));
    m68_city_draw(&b.city->scene.page, &b.city->scene.art, s, &b.city->scene.data);
  });
}

void BM_M68ProductionFrame(benchmark::State& state) {
  CityBench b;
  if (b.production->state.ready == 0) state.SkipWithError("the menu was not built");
  const size_t bytes = 320 * 200;
  std::vector<uint8_t> copy(bytes);
  bench_beside_memcpy(state, copy.data(), b.production->scene.shown.pixels, bytes,
                      [&] { benchmark::DoNotOptimize(m68_production_update(b.production, 0)); });
}

}  // namespace

BENCHMARK(BM_M68CityGatherAndPage)->UseManualTime();
BENCHMARK(BM_M68ProductionFrame)->UseManualTime();
