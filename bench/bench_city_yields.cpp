// Cost of the square yields through their 16-bit frames: GetSquareYield for food, shields and
// trade of every square of an 80 x 50 world (each call with its nested game calls for the map
// queries and wonder 3), against one pass that reads the same squares' layers and terrain record
// through the checked accessors. The counter x_accessors is the first's time over the second's.
// Then ProcessCity's compute-only call over 127 cities against reading their radius squares
// (x_radius_reads), and a computer nation's production chosen again in all its 128 cities against
// one pass reading the 128 city records (x_record_reads).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "game/ai/ai_production.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x10300123;
constexpr uint32_t kSquares = 80 * 50;

FarPtr screen_buffer() { return gg_read32(gg::g_lpScreenBuffer); }

// Every data segment of the game's globals; a world of all twelve terrains with mixed
// improvements, a city that is current, wonder 3 built and never obsolete, the rules' bit 1 set.
void build_world() {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  for (const gg::Row& r : gg::kRows)
    if (vm_descriptor(r.global.segment) == nullptr || vm_descriptor(r.global.segment)->type != kDescData)
      vm_define_selector(r.global.segment, kDescData, nullptr, 0, 0x10000);
  for (uint32_t c = 0; c < 17; ++c) gg_write16(gg::g_terrainByMapColor, c, c < 12 ? c : 10);
  for (uint32_t t = 0; t < 24; ++t)
    for (uint32_t k = 0; k < 3; ++k) vm_write8(gg_byte_addr(gg::g_terrainTypes, t * 8 + 2 + k), (t + k) % 4);
  for (uint32_t t = 0; t < 12; ++t) {
    vm_write16(gg_byte_addr(gg::g_terrainImprovementRules, t * 12), 0xFFFE);
    vm_write16(gg_byte_addr(gg::g_terrainImprovementRules, t * 12 + 4), 0xFFFD);
  }
  const FarPtr pixels = GlobalLock(GlobalAlloc(0x42, 64000));
  gg_write32(gg::g_lpScreenBuffer, 0, pixels);
  for (uint32_t y = 0; y < 50; ++y)
    for (uint32_t x = 0; x < 80; ++x) {
      vm_write8(vm_far_add(pixels, y * 320 + x), (3 * x + 5 * y) % 12);
      vm_write8(vm_far_add(pixels, (y + 100) * 320 + x), (x * 7 + y) & 0x0F);
      vm_write8(vm_far_add(pixels, (y + 150) * 320 + x), (x + y) % 5 == 0 ? 0x05 : 0);
    }
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) city_record(c).set_status(255);
  const CityRecord city = city_record(0);
  city.set_status(0);
  city.set_owner(1);
  city.set_x(40);
  city.set_y(25);
  gg_write16(gg::g_currentCity, 0, 0);
  gg_write16(gg::g_cityOwner, 0, 1);
  gg_write16(gg::g_government, 1, 4);
  gg_write16(gg::g_gameRuleFlags, 0, 15);
  for (uint32_t w = 0; w < 22; ++w) {
    gg_write16(gg::g_wonderCities, w, 0xFFFF);
    gg_write16(gg::g_wonderObsoleteAdvance, w, 127);
  }
  gg_write16(gg::g_wonderCities, 3, 0);
}

// The same squares' layers and terrain record read through the accessors, no rules applied.
[[gnu::noinline]] uint32_t read_layers() {
  const FarPtr pixels = screen_buffer();
  uint32_t sum = 0;
  for (uint32_t y = 0; y < 50; ++y)
    for (uint32_t x = 0; x < 80; ++x)
      for (uint32_t kind = 0; kind < 3; ++kind) {
        const uint32_t t = gg_read16(gg::g_terrainByMapColor, vm_read8(vm_far_add(pixels, y * 320 + x)) % 17);
        const uint32_t m = vm_read8(vm_far_add(pixels, (y + 100) * 320 + x)) |
                           vm_read8(vm_far_add(pixels, (y + 150) * 320 + x)) << 4;
        sum += vm_read8(gg_byte_addr(gg::g_terrainTypes, t * 8 + 2 + kind)) + m;
      }
  return sum;
}

// Nanoseconds per iteration of the state's loop that began at start.
double ns_each(const benchmark::State& state, std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(state.iterations());
}
// The reference read as many times as the state's loop ran, in nanoseconds each.
template <class Read>
double reference_ns_each(const benchmark::State& state, Read read) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < state.iterations(); ++i) benchmark::DoNotOptimize(read());
  return ns_each(state, start);
}

void BM_GetSquareYieldWorld(benchmark::State& state) {
  build_world();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint16_t y = 0; y < 50; ++y)
      for (uint16_t x = 0; x < 80; ++x)
        for (uint16_t kind = 0; kind < 3; ++kind) sum += rt_call_caller_pops(GetSquareYield, kReturn, x, y, kind);
    benchmark::DoNotOptimize(sum);
  }
  const double game_ns = ns_each(state, start);
  const double reference_ns = reference_ns_each(state, read_layers);
  state.counters["x_accessors"] = game_ns / reference_ns;
  state.counters["ns_per_yield"] = game_ns / (3.0 * kSquares);
}

BENCHMARK(BM_GetSquareYieldWorld)->Unit(benchmark::kMillisecond);

// The radius in two rings around the city square, entry 20 the city's own.
constexpr int8_t kRadiusDX[21] = {0, 1, 1, 1, 0, -1, -1, -1, 0, 1, 2, 2, 2, 1, 0, -1, -2, -2, -2, -1, 0};
constexpr int8_t kRadiusDY[21] = {-1, -1, 0, 1, 1, 1, 0, -1, -2, -2, -1, 0, 1, 2, 2, 2, 1, 0, -1, -2, 0};

// 127 cities of sizes 8-20 on a grid, no units, every square known to their nation.
void build_cities() {
  build_world();
  for (uint32_t k = 0; k < 21; ++k) {
    gg_write16(gg::g_cityRadiusDX, k, static_cast<uint16_t>(kRadiusDX[k]));
    gg_write16(gg::g_cityRadiusDY, k, static_cast<uint16_t>(kRadiusDY[k]));
  }
  for (uint32_t n = 0; n < 8; ++n)
    for (uint32_t u = 0; u < 128; ++u) unit_record(n, u).set_type(255);
  for (uint32_t i = 0; i < gg::g_tileVisibility.count; ++i) gg_write8(gg::g_tileVisibility, i, 0x02);
  const FarPtr port = GlobalLock(GlobalAlloc(0x42, 64));
  gg_write32(gg::g_pScreenPort, 0, port);
  gg_write16(gg::g_humanPlayer, 0, 1);
  gg_write16(gg::g_humanQorsMask, 0, 0x02);
  for (uint32_t c = 0; c < 127; ++c) {
    const CityRecord city = city_record(c);
    city.set_status(0);
    city.set_owner(1);
    city.set_x(static_cast<uint8_t>(3 + (c % 16) * 5));
    city.set_y(static_cast<uint8_t>(3 + (c / 16) * 5));
    city.set_size(static_cast<uint8_t>(8 + c % 13));
    for (uint32_t k = 0; k < 3; ++k) city.set_trade_city(k, 255);
    city.set_stored_unit(0, 255);
    city.set_stored_unit(1, 255);
  }
}

// The city's radius squares read through the accessors, as the reference for one compute-only call.
[[gnu::noinline]] uint32_t read_radii() {
  const FarPtr pixels = screen_buffer();
  uint32_t sum = 0;
  for (uint32_t c = 0; c < 127; ++c) {
    const CityRecord city = city_record(c);
    for (uint32_t k = 0; k < 21; ++k) {
      const uint32_t x = (city.x() + kRadiusDX[k]) % 80, y = (city.y() + kRadiusDY[k]) % 50;
      sum += vm_read8(vm_far_add(pixels, y * 320 + x)) + gg_read8(gg::g_tileVisibility, x * 50 + y);
    }
  }
  return sum;
}

void BM_ProcessCityComputeOnly(benchmark::State& state) {
  build_cities();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint16_t c = 0; c < 127; ++c) sum += rt_call_caller_pops(ProcessCity, kReturn, c, uint16_t{0xFFFF});
    benchmark::DoNotOptimize(sum);
  }
  const double game_ns = ns_each(state, start);
  const double reference_ns = reference_ns_each(state, read_radii);
  state.counters["x_radius_reads"] = game_ns / reference_ns;
}

BENCHMARK(BM_ProcessCityComputeOnly)->Unit(benchmark::kMillisecond);

// The same cities and one more, all of computer nation 2 under government 2, which knows every
// square and every advance: every unit type (never obsolete, land, attack 1-3, defence 1, cost 3), building and
// wonder is offered and weighed.
void build_computer_cities() {
  build_cities();
  const CityRecord last = city_record(127);
  last.set_status(0);
  last.set_x(78);
  last.set_y(48);
  last.set_size(9);
  for (uint32_t k = 0; k < 3; ++k) last.set_trade_city(k, 255);
  last.set_stored_unit(0, 255);
  last.set_stored_unit(1, 255);
  for (uint32_t c = 0; c < 128; ++c) {
    city_record(c).set_owner(2);
    city_record(c).set_production(static_cast<uint8_t>(c % 28));
  }
  gg_write16(gg::g_government, 2, 2);
  for (uint32_t i = 0; i < gg::g_tileVisibility.count; ++i) gg_write8(gg::g_tileVisibility, i, 0x04);
  for (uint32_t k = 0; k < 5; ++k) gg_write16(gg::g_qorKnownAdvances, 2 * 5 + k, 0xFFFF);
  for (uint32_t t = 0; t < 28; ++t) {
    const FarPtr type = gg_addr(gg::g_unitTypes, t);
    for (uint32_t field = 0; field < 22; field += 2) vm_write16(vm_far_add(type, field), 0);
    vm_write16(type, 127);
    vm_write16(vm_far_add(type, 4), 1);
    vm_write16(vm_far_add(type, 8), 1 + t % 3);
    vm_write16(vm_far_add(type, 10), 1);
    vm_write16(vm_far_add(type, 12), 3);
  }
  for (uint32_t j = 0; j < gg::g_improvementTypes.count; ++j)
    vm_write16(gg_byte_addr(gg::g_improvementTypes, j * gg::g_improvementTypes.element_bytes), 5);
}

// Every field of the 128 city records read through the accessors.
[[gnu::noinline]] uint32_t read_city_records() {
  uint32_t sum = 0;
  for (uint32_t c = 0; c < 128; ++c) {
    const CityRecord city = city_record(c);
    sum += city.improvements() + city.x() + city.y() + city.status() + city.size() + city.production() +
           city.owner() + city.food() + city.shields() + city.worked_squares() + city.trade_city(0) +
           city.stored_unit(0);
  }
  return sum;
}

void BM_AIReconsiderCityProduction(benchmark::State& state) {
  build_computer_cities();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) rt_call_caller_pops(AIReconsiderCityProduction, kReturn, uint16_t{2}, uint16_t{0xFFFF});
  const double game_ns = ns_each(state, start);
  const double reference_ns = reference_ns_each(state, read_city_records);
  state.counters["x_record_reads"] = game_ns / reference_ns;
}

BENCHMARK(BM_AIReconsiderCityProduction)->Unit(benchmark::kMillisecond);

}  // namespace
