// Cost of one HandleQorContact between two computer nations at peace on a full world (every body
// held by both, each nation's units strong enough to deter the other's war, the same advances known
// so no exchange is made, so every pass does the same work), against one host pass that reads the
// per-body tables of both nations through the accessors: the counter x_tables is the contact's time
// over the pass's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "game/ai/ai_diplomacy.h"
#include "game/game_globals.h"
#include "game/units/units_lifecycle.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "support/game_machine.h"

namespace {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kA = 2, kB = 6, kBodies = 16;

void build_world() {
  game_machine_start();
  units_install_callbacks();
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) city_record(c).set_status(0xFF);
  for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
  for (uint32_t i = 0; i < 64; ++i) gg_write16(gg::g_diplomacyStatus, i, 0);
  for (const uint16_t n : {kA, kB}) {
    for (uint16_t b = 1; b < kBodies; ++b) {
      gg_write16(gg::g_qorCitiesPerContinent, n * kBodies + b, 3);
      gg_write16(gg::g_qorAttackPerContinent, n * kBodies + b, 12);
      gg_write16(gg::g_qorDefensePerContinent, n * kBodies + b, 20);
    }
    for (uint32_t i = 0; i < 5; ++i) gg_write16(gg::g_qorKnownAdvances, 5u * n + i, 0x5A5A);
    gg_write16(gg::g_government, n, 2);
  }
  gg_write16(gg::g_diplomacyStatus, kA * 8u + kB, 0x0013);
  gg_write16(gg::g_diplomacyStatus, kB * 8u + kA, 0x0013);
  gg_write16(gg::g_aliveQorsMask, 0, 0xFE);
  gg_write16(gg::g_humanPlayer, 0, 1);
  gg_write16(gg::g_humanQorsMask, 0, 2);
  gg_write16(gg::g_gameRuleFlags, 0, 15);
  gg_write16(gg::g_gameTurn, 0, 4);  // (2 + 6 + 4) is a multiple of 4: the two decide again
}

void BM_AiContact(benchmark::State& state) {
  build_world();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) rt_call_caller_pops(HandleQorContact, kReturn, kA, kB, uint16_t{10}, uint16_t{10});
  const double contact = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (gg_read16(gg::g_diplomacyStatus, kA * 8u + kB) != 0x0013) state.SkipWithError("the nations' peace changed");
  const auto n = static_cast<uint64_t>(state.iterations());
  uint32_t sum = 0;
  const auto t = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) {
    for (const uint16_t nation : {kA, kB})
      for (uint16_t b = 0; b < kBodies; ++b)
        sum += gg_read16(gg::g_qorCitiesPerContinent, nation * kBodies + b) +
               gg_read16(gg::g_qorAttackPerContinent, nation * kBodies + b) +
               gg_read16(gg::g_qorDefensePerContinent, nation * kBodies + b);
    benchmark::DoNotOptimize(sum);
  }
  const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  state.counters["x_tables"] = pass > 0 ? contact / pass : 0;
}
BENCHMARK(BM_AiContact);

}  // namespace
