// Cost of one AIAnalyzeQorStrategy for a computer nation of 128 units and 30 cities on an 80 x 50
// world (the units of types no advance has made outdated, so none is disbanded and every pass does the
// same work), against a host loop that reads every unit record and city record through the accessors
// once: the counter x_records is the survey's time over the loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "game/ai/ai_strategy.h"
#include "game/game_globals.h"
#include "game/units/units_lifecycle.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "support/game_machine.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kNation = 3;
constexpr uint32_t kUnits = 128, kCities = 30;
constexpr uint8_t kTypes[] = {1, 2, 3, 4, 6, 8, 10};  // outdated only by advances the nation lacks

void build_world() {
  game_machine_start();
  units_install_callbacks();
  // The map layers: an empty screen buffer, one body.
  gg_write32(gg::g_lpScreenBuffer, 0, GlobalLock(GlobalAlloc(0x42, 64000)));
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) city_record(c).set_status(0xFF);
  for (uint32_t u = 0; u < gg::g_units.count; ++u) UnitRecord{gg_addr(gg::g_units, u)}.set_type(0xFF);
  for (uint32_t i = 0; i < gg::g_aiObjectiveRole.count; ++i) gg_write8(gg::g_aiObjectiveRole, i, 0xFF);
  for (uint32_t s = 0; s < kUnits; ++s) {
    const UnitRecord u = unit_record(kNation, s);
    u.set_type(kTypes[s % sizeof kTypes]);
    u.set_x((s * 11) % 80);
    u.set_y((s * 7) % 50);
    u.set_goto_x(0xFF);
    u.set_goto_y(0xFF);
    u.set_next_in_stack(0xFF);
  }
  for (uint32_t c = 0; c < kCities; ++c) {
    const CityRecord city = city_record(c);
    city.set_status(0);
    city.set_owner(c % 3 == 0 ? 4 : kNation);  // a third of them foreign
    city.set_x((c * 13 + 5) % 80);
    city.set_y((c * 5 + 3) % 50);
    city.set_size(static_cast<uint8_t>(1 + c % 8));
    city.set_production(static_cast<uint8_t>(c % 28));
    city.set_improvements(0);
    for (uint32_t k = 0; k < 2; ++k) city.set_stored_unit(k, k == 0 ? 2 : 0xFF);
  }
  gg_write16(gg::g_aliveQorsMask, 0, 0xFE);
  gg_write16(gg::g_humanPlayer, 0, 1);
  gg_write16(gg::g_humanQorsMask, 0, 2);
  gg_write16(gg::g_gameTurn, 0, 3);  // no government step for nation 3
}

void BM_AiSurvey(benchmark::State& state) {
  build_world();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) rt_call_caller_pops(AIAnalyzeQorStrategy, kReturn, kNation);
  const double survey = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto n = static_cast<uint64_t>(state.iterations());
  uint32_t sum = 0;
  const auto t = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) {
    for (uint32_t s = 0; s < kUnits; ++s) {
      const UnitRecord u = unit_record(kNation, s);
      sum += u.status() + u.x() + u.y() + u.type() + u.moves_left() + u.counter() + u.goto_x() + u.goto_y() +
             u.last_dir() + u.seen_by() + u.next_in_stack() + u.home_city();
    }
    for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord city = city_record(c);
      sum += city.status() + city.x() + city.y() + city.size() + city.owner() + city.production() +
             city.stored_unit(0) + city.stored_unit(1) + city.improvements();
    }
    benchmark::DoNotOptimize(sum);
  }
  const double loop = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  state.counters["x_records"] = loop > 0 ? survey / loop : 0;
}
BENCHMARK(BM_AiSurvey);

}  // namespace
