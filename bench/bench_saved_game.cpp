// Cost of saving a full game with QorSaveGame and loading it again with QorLoadGame over the files
// in memory (the image walked, encoded, written, read, decoded and walked back) against a memcpy
// of the 107,194-byte image: the counter x_memcpy is the pair's time over the copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "game/world/world_file_spec.h"
#include "game/world/world_resources.h"
#include "game/world/world_saved_game.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "support/game_machine.h"
#include "support/host_files_memory.h"
#include "w16/w16_imports.h"

namespace bench_saved_game {

constexpr uint32_t kReturn = 0x10080123;
constexpr char kPath[] = "C:\\QOR\\BENCH.SAV";

// A game in play: cities, units and the map in runs as a world has them, the rest a pattern; the
// advisors' portraits in the files.
FarPtr build_game(HostFilesMemory& files) {
  game_machine_start();
  if (game_machine_open_portraits(files, kReturn) != 0) return 0;
  const SaveLayout layout = world_saved_game_layout();
  for (uint32_t r = 0; r < layout.count; ++r) {
    const GameGlobal& g = *layout.rows[r].global;
    for (uint32_t i = 0; i < g.bytes(); ++i) vm_write8(vm_far_add(g.base(), i), (i / 7 + r) & 0x3F);
  }
  game_indexes_in_range(true);
  gg_write16(gg::g_aliveQorsMask, 0, 0xFF);
  const uint16_t map_block = GlobalAlloc(0x42, kSaveMapBytes);
  const FarPtr map = GlobalLock(map_block);
  for (uint32_t i = 0; i < kSaveMapBytes; ++i) vm_write8(vm_huge_add(map, i), (i / 13) % 11);
  gg_write32(gg::g_lpScreenBuffer, 0, map);
  game_keep_playable(map);
  const uint16_t spec_block = GlobalAlloc(0x42, file_spec::kBytes);
  const FarPtr spec = GlobalLock(spec_block);
  vm_write16(vm_far_add(spec, file_spec::kPathLength), sizeof kPath - 1);
  vm_write_bytes(vm_far_add(spec, file_spec::kPath), kPath, sizeof kPath);
  return spec;
}

void BM_SaveThenLoad(benchmark::State& state) {
  HostFilesMemory files;
  const FarPtr spec = build_game(files);
  if (spec == 0) {
    state.SkipWithError("the portraits did not open");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (rt_call_caller_pops(QorSaveGame, kReturn, spec) != 1 || rt_call_caller_pops(QorLoadGame, kReturn, spec) != 1)
      state.SkipWithError("the game did not come back");
  }
  const double game = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<uint8_t> from(kSaveImageBytes, 7), to(kSaveImageBytes);
  const auto n = static_cast<uint64_t>(state.iterations());
  const auto t = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  const double copy = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  state.counters["x_memcpy"] = copy > 0 ? game / copy : 0;
  state.counters["file_bytes"] = static_cast<double>(files.contents("BENCH.SAV").size());
}
BENCHMARK(BM_SaveThenLoad)->Unit(benchmark::kMillisecond);

}  // namespace bench_saved_game
