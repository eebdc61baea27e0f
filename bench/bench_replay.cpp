// The replay of a 4,000-byte log of city events (666 of them, six bytes each: 128 cities founded,
// then captured over and over) in mode 3 (the map, the territories, every line drawn and written
// to the text file in memory) and in mode 4 (silent). Counter: x_copy, the time per event over one
// CopyPortToWindow of the whole 512 x 320 replay port, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "game/reports/reports_replay.h"
#include "game/reports_replay_fixture.h"
#include "game/world/world_file_spec.h"
#include "machine/runtime/rt_call.h"
#include "support/host_files_memory.h"
#include "w16/w16_imports.h"

namespace bench_replay {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kRectOffset = 0xC000, kWindowOffset = 0xC100;
constexpr uint32_t kEvents = 666;
constexpr char kPath[] = "C:\\QOR\\REPLAY.TXT";

FarPtr at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }
FarPtr whole_port_rect() {
  const int16_t r[4] = {0, 0, 512, 320};
  for (uint32_t i = 0; i < 4; ++i) vm_write16(vm_far_add(at(kRectOffset), 2 * i), static_cast<uint16_t>(r[i]));
  return at(kRectOffset);
}

// The names, a map of sea and land, the log, the replay port and a port standing for its window.
bool build(HostFilesMemory& files) {
  if (!replay_machine_start(files, kReturn)) return false;
  const uint16_t map_block = GlobalAlloc(0x42, 64000);
  const FarPtr map = GlobalLock(map_block);
  for (uint32_t i = 0; i < 64000; ++i) vm_write8(vm_huge_add(map, i), static_cast<uint8_t>(i % 320 < 8 ? 1 : 5));
  gg_write32(gg::g_lpScreenBuffer, 0, map);
  for (uint32_t c = 0; c < 17; ++c) gg_write16(gg::g_terrainByMapColor, c, c == 1 ? 10 : 5);
  for (uint32_t k = 0; k < gg::g_cityNames.count; ++k) vm_write_bytes(gg_addr(gg::g_cityNames, k), "Lagash", 7);
  gg_write16(gg::g_humanPlayer, 0, 1);
  for (uint16_t s = 0; s < 8; ++s) gg_write16(gg::g_playerQorId, s, s);
  std::vector<std::vector<uint8_t>> records;
  for (uint32_t e = 0; e < kEvents; ++e) {
    const uint32_t city = e % 128;
    const auto x = static_cast<uint8_t>(8 + city % 16 * 4), y = static_cast<uint8_t>(3 + city / 16 * 5);
    records.push_back({static_cast<uint8_t>(e < 128 ? 1 : 9), static_cast<uint8_t>(e % 250),
                       static_cast<uint8_t>(e % 8), static_cast<uint8_t>(city), x, y});
  }
  put_replay_log(records);
  return replay_open_ports(kReturn, at(kWindowOffset), at(kRectOffset), kPath);
}

// Nanoseconds of one copy of the whole replay port to its window, over n copies.
double copy_ns(uint64_t n) {
  const FarPtr r = whole_port_rect();
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i)
    rt_call_caller_pops(CopyPortToWindow, kReturn, gg_addr(gg::g_replayPort), gg_read32(gg::g_replayWindow), r, r);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(n);
}

void replay(benchmark::State& state, uint16_t mode) {
  HostFilesMemory files;
  if (!build(files)) {
    state.SkipWithError("the name lists or the ports did not open");
    return;
  }
  const FarPtr spec = gg_addr(gg::g_replayFile);
  const auto play = [&] {
    gg_write16(gg::g_replayMode, 0, mode);
    if (mode == 3)
      rt_call_caller_pops(OpenFileSpec, kReturn, spec, uint16_t{kFileSpecReadWriteCreate | 0x0200},
                          gg_addr(gg::g_replayFileHandle));
    rt_call_caller_pops(PlayReplay, kReturn);
    if (mode == 3) rt_call_caller_pops(CloseFileSpec, kReturn, spec);
  };
  play();
  // The work itself: the text file holds a line for every event.
  if (mode == 3 && (!files.has("REPLAY.TXT") || files.contents("REPLAY.TXT").size() < kEvents * 10)) {
    state.SkipWithError("the replay wrote no text file of its events");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) play();
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["x_copy"] = ns / kEvents / copy_ns(std::max<uint64_t>(state.iterations() * 10, 500));
}

void BM_PlayReplayToFile(benchmark::State& state) { replay(state, 3); }
void BM_PlayReplaySilent(benchmark::State& state) { replay(state, 4); }

BENCHMARK(BM_PlayReplayToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayReplaySilent)->Unit(benchmark::kMillisecond);

}  // namespace bench_replay
