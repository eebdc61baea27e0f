// Cost of one ProcessGameTurn with no human player on an 80 x 50 world of 7 nations of 120 units each, every
// unit moved by the real active-unit loop on the computer's stand-in orders (five empty orders, then its
// turn ends), against a host loop that reads the same unit records from
// the machine's memory once: the counter x_records is the turn's time over the loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench_unit_records.h"
#include "game/game_globals.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_standins.h"
#include "game/units/units_turn.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "support/game_machine.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint32_t kNations = 7, kUnitsEach = 120;

void build_world() {
  game_machine_start();
  // The status window's panels are drawn every turn: their pens and fonts need the GDI.
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  units_install_callbacks();  // the fuel check counts a stack's carriers through a callback
  // The map layers the units' sight reads: an empty screen buffer.
  gg_write32(gg::g_lpScreenBuffer, 0, GlobalLock(GlobalAlloc(0x42, 64000)));
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) city_record(c).set_status(0xFF);
  for (uint32_t u = 0; u < gg::g_units.count; ++u) UnitRecord{gg_addr(gg::g_units, u)}.set_type(0xFF);
  for (uint32_t n = 1; n <= kNations; ++n)
    for (uint32_t s = 0; s < kUnitsEach; ++s) {
      const UnitRecord u = unit_record(n, s);
      u.set_type(s % 26);
      u.set_x((n * 11 + s) % 80);
      u.set_y((s * 7) % 50);
      gg_write16(gg::g_activeUnits, n * 28 + s % 26, gg_read16(gg::g_activeUnits, n * 28 + s % 26) + 1);
    }
  for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
  gg_write16(gg::g_aliveQorsMask, 0, 0xFE);
  gg_write16(gg::g_humanPlayer, 0, 0xFFFF);
  gg_write16(gg::g_humanQorsMask, 0, 0);
  gg_write16(gg::g_nextHistorianTurn, 0, 30000);
}

void BM_GameTurn(benchmark::State& state) {
  build_world();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    gg_write16(gg::g_gameTurn, 0, 10);
    gg_write16(gg::g_gameYear, 0, 0xF060);  // -4000
    units_standin_notes.turn_calls.clear();
    rt_call_caller_pops(ProcessGameTurn, kReturn);
  }
  const double turn = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double loop = unit_record_pass_seconds(static_cast<uint64_t>(state.iterations()), kNations, kUnitsEach);
  state.counters["x_records"] = loop > 0 ? turn / loop : 0;
}
BENCHMARK(BM_GameTurn);

}  // namespace
