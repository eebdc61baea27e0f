// Cost of the map square queries through their 16-bit frames (arguments pushed, fr_enter and
// fr_leave, checked reads of the emulated memory) against the same lookup on host arrays: the
// counter x_host is the query's time over the host version's. GetTerrainType is two nested game
// calls and a table read; FindUnitAtTile scans 127 unit records before it finds the one. After the
// timing each checks its answers against the host version's.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>

#include "game/game_globals.h"
#include "game/map/map_squares.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kUnitX = 33, kUnitY = 17, kNation = 2, kUnitSlot = 126;

struct HostWorld {
  std::array<uint8_t, 64000> buffer{};
  std::array<uint16_t, 17> terrain_by_colour{};
  std::array<std::array<uint8_t, 12>, 1024> units{};
};
HostWorld host;

// A world in emulated memory: the two data segments, the screen buffer, terrain colours and one
// unit at the end of its nation's table.
void build_world() {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  vm_define_selector(gg::g_terrainByMapColor.segment, kDescData, nullptr, 0, 0x10000);
  const FarPtr buffer = GlobalLock(GlobalAlloc(2, 64000));
  gg_write32(gg::g_lpScreenBuffer, 0, buffer);
  for (uint32_t i = 0; i < 64000; ++i) {
    host.buffer[i] = static_cast<uint8_t>(i * 7 % 17);
    vm_write8(vm_far_add(buffer, i), host.buffer[i]);
  }
  for (uint32_t c = 0; c < 17; ++c) {
    host.terrain_by_colour[c] = static_cast<uint16_t>(c % 12);
    gg_write16(gg::g_terrainByMapColor, c, host.terrain_by_colour[c]);
  }
  for (uint16_t nation = 0; nation < 8; ++nation)
    for (uint16_t slot = 0; slot < 128; ++slot) {
      host.units[nation * 128u + slot][3] = 255;
      unit_record(nation, slot).set_type(255);
    }
  const UnitRecord u = unit_record(kNation, kUnitSlot);
  u.set_type(0);
  u.set_x(kUnitX);
  u.set_y(kUnitY);
  host.units[kNation * 128 + kUnitSlot] = {0, kUnitX, kUnitY, 0};
  vm_write8(vm_far_add(buffer, kUnitY * 320u + kUnitX + 160u), 0x08 | kNation);
  host.buffer[kUnitY * 320u + kUnitX + 160u] = 0x08 | kNation;
}

[[gnu::noinline]] uint16_t host_terrain(uint16_t x, uint16_t y) {
  return host.terrain_by_colour[host.buffer[y * 320u + x] % 17];
}

[[gnu::noinline]] int16_t host_find_unit(uint16_t x, uint16_t y) {
  const uint8_t b = host.buffer[y * 320u + x + 160u];
  if (!(b & 8)) return -1;
  for (uint16_t slot = 0; slot < 128; ++slot) {
    const auto& u = host.units[(b & 7u) * 128u + slot];
    if (u[3] != 255 && u[1] == x && u[2] == y) return static_cast<int16_t>(slot);
  }
  return -1;
}

// The host version's time per call for the same number of calls, as the ratio's denominator.
template <class Fn>
void report_ratio(benchmark::State& state, double game_ns_per_call, Fn host_call) {
  const auto n = static_cast<uint64_t>(state.iterations());
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) benchmark::DoNotOptimize(host_call(i));
  const double host_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(n);
  state.counters["x_host"] = game_ns_per_call / host_ns;
}

void BM_GetTerrainType(benchmark::State& state) {
  build_world();
  uint64_t i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const auto x = static_cast<uint16_t>(i % 80), y = static_cast<uint16_t>(i / 80 % 50);
    benchmark::DoNotOptimize(rt_call_caller_pops(GetTerrainType, kReturn, x, y));
    ++i;
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  report_ratio(state, ns, [](uint64_t k) {
    return host_terrain(static_cast<uint16_t>(k % 80), static_cast<uint16_t>(k / 80 % 50));
  });
  // Every square the loop asked, against the host version, and SP back where the calls found it.
  const uint16_t sp = vm_regs.sp;
  for (uint16_t y = 0; y < 50; ++y)
    for (uint16_t x = 0; x < 80; ++x)
      if (rt_call_caller_pops(GetTerrainType, kReturn, x, y) != host_terrain(x, y) || vm_regs.sp != sp)
        return state.SkipWithError("a square's terrain differs from the host version's");
}

void BM_FindUnitAtTile(benchmark::State& state) {
  build_world();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(rt_call_caller_pops(FindUnitAtTile, kReturn, kUnitX, kUnitY));
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  report_ratio(state, ns, [](uint64_t) { return host_find_unit(kUnitX, kUnitY); });
  const auto slot = static_cast<int16_t>(rt_call_caller_pops(FindUnitAtTile, kReturn, kUnitX, kUnitY));
  if (slot != host_find_unit(kUnitX, kUnitY)) state.SkipWithError("the unit found differs from the host version's");
}

BENCHMARK(BM_GetTerrainType);
BENCHMARK(BM_FindUnitAtTile);

}  // namespace
