// Cost of making a world: GenerateWorldMap (0) with every world parameter 2 from seed 1, a full
// random world through its 16-bit frames with the animation a no-op, and ApplyGlobalWarming (0) on
// that world. The counter x_memset is the call's time over a memset of the 64,000-byte map buffer
// measured in the same run; calls_per_world and animations_per_world count the game functions
// entered (every row of the function table watched, 256 at a time, over repeated worlds) and the
// UpdateActiveAnimation calls among them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "game/game_globals.h"
#include "game/scenes/scenes_newspaper.h"
#include "game/units/units_standins.h"
#include "game/world/world_generate.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kScreenPortRecord = 0xA000;
constexpr uint32_t kBufferBytes = 64000;

// A rule set of our own: map colours to terrain types, terrain yields and improvement effects,
// the eight directions and the second ring, the city radius.
constexpr uint16_t kTerrainOfColour[17] = {10, 10, 1, 0, 8, 9, 2, 6, 8, 11, 3, 8, 4, 5, 0, 7, 10};
constexpr int8_t kYields[12][5] = {{1, 0, 0, 1, 0}, {1, 0, 1, 1, 0}, {1, 0, 2, 0, 0}, {2, 1, 1, 2, 0},
                                   {2, 2, 1, 0, 0}, {3, 3, 0, 1, 0}, {1, 0, 1, 0, 0}, {2, 0, 0, 0, 0},
                                   {2, 0, 1, 0, 0}, {2, 0, 1, 0, 0}, {1, 0, 1, 0, 2}, {1, 0, 2, 0, 1}};
constexpr int16_t kIrrigate[12] = {-2, -2, -2, 2, -2, 0, 0, 0, 2, 2, 0, -2};
constexpr int16_t kMine[12] = {-2, 3, 3, 0, -4, -3, 0, 0, 0, 0, 0, 0};
// Entries 0-8: here and the eight neighbours (north first, clockwise); 9-24 the second ring.
constexpr int8_t kDirDX[25] = {0, 0, 1, 1, 1, 0, -1, -1, -1, 0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1};
constexpr int8_t kDirDY[25] = {0, -1, -1, 0, 1, 1, 1, 0, -1, -2, -2, -2, -1, 0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2};
// The 21 squares a city works: here, the neighbours, the second ring without its corners.
constexpr int8_t kRadius[21] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24};

void define_segment(const GameGlobal& g) { vm_define_selector(g.segment, kDescData, nullptr, 0, 0x10000); }

// The machine with the generator's globals and tables, a map buffer and the screen port's record.
void build_machine() {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  for (const GameGlobal* g :
       {&gg::g_terrainByMapColor, &gg::g_dirDX, &gg::g_dirDY, &gg::g_worldParams, &gg::g_lpScreenBuffer,
        &gg::g_pScreenPort, &gg::g_landElevationCount, &gg::g_playOnEarth, &gg::g_bodySizes, &gg::g_tileVisibility,
        &gg::g_landZoneLinks, &gg::g_bodyCitySiteCounts, &gg::g_cityRadiusDX, &gg::g_cityRadiusDY,
        &gg::g_terrainTypes, &gg::g_terrainImprovementRules, &gg::g_randomSeed, &gg::g_cursorCache, &gg::g_hInstance,
        &gg::g_soundEnabled, &gg::g_messageText, &gg::g_strGlobalWarmingNews, &gg::g_humanPlayer})
    define_segment(*g);
  for (uint32_t c = 0; c < 17; ++c) gg_write16(gg::g_terrainByMapColor, c, kTerrainOfColour[c]);
  for (uint32_t k = 0; k < 25; ++k) {
    gg_write16(gg::g_dirDX, k, static_cast<uint16_t>(kDirDX[k]));
    gg_write16(gg::g_dirDY, k, static_cast<uint16_t>(kDirDY[k]));
  }
  for (uint32_t k = 0; k < 21; ++k) {
    gg_write16(gg::g_cityRadiusDX, k, static_cast<uint16_t>(kDirDX[kRadius[k]]));
    gg_write16(gg::g_cityRadiusDY, k, static_cast<uint16_t>(kDirDY[kRadius[k]]));
  }
  for (uint32_t t = 0; t < 24; ++t) {
    const FarPtr record = vm_far_add(gg_addr(gg::g_terrainTypes), 8 * t);
    for (uint32_t f = 0; f < 5; ++f)
      vm_write8(vm_far_add(record, f), static_cast<uint8_t>(kYields[t % 12][f] + (t >= 12 && f >= 2 ? 2 : 0)));
  }
  for (uint32_t t = 0; t < 12; ++t) {
    const FarPtr record = vm_far_add(gg_addr(gg::g_terrainImprovementRules), 12 * t);
    vm_write16(record, static_cast<uint16_t>(kIrrigate[t]));
    vm_write16(vm_far_add(record, 4), static_cast<uint16_t>(kMine[t]));
  }
  for (uint32_t i = 0; i < 4; ++i) gg_write16(gg::g_worldParams, i, 2);
  gg_write16(gg::g_humanPlayer, 0, 1);
  vm_write_bytes(gg_addr(gg::g_strGlobalWarmingNews), "Warming.", 9);
  gg_write32(gg::g_lpScreenBuffer, 0, GlobalLock(GlobalAlloc(0x42, kBufferBytes)));
  gg_write32(gg::g_pScreenPort, 0, vm_far(kVmDataSelector, kScreenPortRecord));
}

void make_world() {
  rt16::srand(kReturn, 1);
  for (uint32_t i = 0; i < gg::g_bodySizes.count; ++i) gg_write16(gg::g_bodySizes, i, 0);
  units_standin_notes.probes.clear();
  rt_call_caller_pops(GenerateWorldMap, kReturn, uint16_t{0});
}

// A memset of the map buffer's 64,000 bytes, the time of one.
double memset_ns() {
  std::vector<uint8_t> buffer(kBufferBytes);
  constexpr uint32_t kRounds = 2000;
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t i = 0; i < kRounds; ++i) {
    std::memset(buffer.data(), static_cast<int>(i), buffer.size());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

uint64_t g_entries = 0, g_animations = 0;
int32_t count_entry(uint16_t, uint8_t event, const FunctionRecord* record, uint32_t, uint16_t, uint16_t) {
  if (event != kVmHookEventEntry) return 0;
  ++g_entries;
  if (record->address == VM_FROM(UpdateActiveAnimation)) ++g_animations;
  return 0;
}

// Every row of the function table watched on entry, 256 rows per world made.
template <class Make>
void count_calls(benchmark::State& state, Make make) {
  std::vector<uint32_t> keys;
  std::set<uint32_t> seen;
  for (const FunctionRecord& r : vm_function_table)
    if (r.address != 0 && seen.insert(r.address).second) keys.push_back(r.address);
  g_entries = g_animations = 0;
  for (size_t first = 0; first < keys.size(); first += kVmMaxHooks) {
    const auto n = static_cast<uint32_t>(std::min<size_t>(kVmMaxHooks, keys.size() - first));
    const std::vector<uint8_t> flags(n, kVmHookOnEntry);
    vm_set_call_hooks(keys.data() + first, flags.data(), n, count_entry);
    make();
  }
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
  state.counters["calls_per_world"] = static_cast<double>(g_entries);
  state.counters["animations_per_world"] = static_cast<double>(g_animations);
}

// The call's time over the memset's; prepare runs before each call, outside the time.
template <class Prepare, class Call>
void timed(benchmark::State& state, Prepare prepare, Call call) {
  double total_ns = 0;
  for (auto _ : state) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    call();
    total_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["x_memset"] = total_ns / static_cast<double>(state.iterations()) / memset_ns();
}

void BM_GenerateRandomWorld(benchmark::State& state) {
  build_machine();
  timed(state, [] {}, [] { make_world(); });
  count_calls(state, [] { make_world(); });
}

void BM_ApplyGlobalWarmingOnAFullWorld(benchmark::State& state) {
  build_machine();
  make_world();
  std::vector<uint8_t> world(kBufferBytes);
  const FarPtr buffer = gg_read32(gg::g_lpScreenBuffer);
  vm_read_bytes(buffer, world.data(), kBufferBytes);
  const auto warm = [&] {
    rt_call_caller_pops(ApplyGlobalWarming, kReturn, uint16_t{0});
  };
  // Each event starts from the same world.
  const auto restore = [&] { vm_write_bytes(buffer, world.data(), kBufferBytes); };
  timed(state, restore, warm);
  count_calls(state, [&] {
    restore();
    warm();
  });
}

}  // namespace

BENCHMARK(BM_GenerateRandomWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyGlobalWarmingOnAFullWorld)->Unit(benchmark::kMillisecond);
